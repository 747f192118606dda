/*
 * Reduces repeated measurements to one figure. medianRatio forms one ratio per index and passes
 * the list on to median, whose check for emptiness therefore also covers two empty lists.
 */
#include "Statistics.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zeltorav::bench {

double median(std::vector<double> values)
{
    if (values.empty())
        throw std::invalid_argument("no values to take the median of");
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // Sorts only as far as needed: the middle value lands in its place, with nothing larger before
    // it.
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    // For 4, 1, 3, 2 the middle is 3 and the largest value before it 2, giving 2.5.
    const double below = *std::max_element(values.begin(), middle);
    return (below + *middle) / 2;
}

double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    if (numerators.size() != denominators.size())
        throw std::invalid_argument("ratios need as many denominators as numerators");
    std::vector<double> ratios;
    ratios.reserve(numerators.size());
    for (std::size_t i = 0; i < numerators.size(); ++i) {
        // Written as a negation so that NaN is refused too.
        if (!(denominators[i] > 0))
            throw std::invalid_argument("a ratio's denominator is not positive");
        ratios.push_back(numerators[i] / denominators[i]);
    }
    return median(std::move(ratios));
}

}  // namespace zeltorav::bench
