/*
 * Measures the contrast of two colours and, where it is too low, shifts one in lightness until it
 * suffices.
 */
#include "ui/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace zeltorav::ui {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double one = luminance(first);
    const double other = luminance(second);
    // Larger over smaller, so argument order doesn't matter; white and black give 1.05 / 0.05 =
    // 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double contrast)
{
    if (contrastRatio(wanted, background) >= contrast)
        return wanted;
    // The direction is settled once, by the extreme that contrasts more; a tie lightens.
    const bool lighten = contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background);
    const QColor hsl = wanted.toHsl();
    // In steps of a hundredth of the lightness: the first that reads, or black or white at the end.
    for (int step = 1; step <= 100; ++step) {
        // From lightness 0.30, lightening tries 0.31, 0.32 and so on; the clamp holds it at 1.0
        // once reached.
        const double lightness = std::clamp(hsl.lightnessF() + (lighten ? step : -step) / 100.0, 0.0, 1.0);
        const QColor tried = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).toRgb();
        if (contrastRatio(tried, background) >= contrast)
            return tried;
    }
    // Reached when even the extreme falls short of the contrast asked for.
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace zeltorav::ui
