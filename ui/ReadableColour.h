#pragma once

#include <QColor>

namespace zeltorav::ui {

// The contrast ratio of two colours as the Web Content Accessibility Guidelines measure it: from 1 (the same)
// to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// The colour wanted where it reads on the background with at least that contrast; else the same hue made
// lighter or darker, whichever reads better there, just enough to.
QColor readableOn(const QColor& wanted, const QColor& background, double contrast = 4.5);

}  // namespace zeltorav::ui
