/*
 * Processes pending events on request and times the gap from the end of that processing, so slow
 * handling does not shorten it.
 */
#include "ui/LiveRepaint.h"

#include <QCoreApplication>

namespace zeltorav::ui {

namespace {

constexpr qint64 repaintIntervalMs = 100;

}  // namespace

void LiveRepaint::now()
{
    QCoreApplication::processEvents();
    sinceRepaint_.start();
}

void LiveRepaint::ifDue()
{
    if (due())
        now();
}

bool LiveRepaint::due() const
{
    // The timer is invalid until the first repaint, which is therefore due at once.
    return !sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= repaintIntervalMs;
}

}  // namespace zeltorav::ui
