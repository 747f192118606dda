#pragma once

#include <vector>

namespace zeltorav::bench {

// The middle value; the mean of the two middle ones for an even count. Throws on an empty list.
double median(std::vector<double> values);

// The median of numerators[i] / denominators[i]: each ratio is taken within one repetition, so that a
// slow moment of a shared machine falls on both sides of it. Throws when the lists differ in length or
// are empty, or a denominator is not positive.
double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators);

}  // namespace zeltorav::bench
