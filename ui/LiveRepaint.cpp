#include "ui/LiveRepaint.h"

#include <QCoreApplication>

#include <utility>

namespace zeltorav::ui {

namespace {

constexpr qint64 repaintIntervalMs = 100;

}  // namespace

void LiveRepaint::now()
{
    for (const auto& update : updates_)
        update();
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
    return !sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= repaintIntervalMs;
}

void LiveRepaint::beforeEach(std::function<void()> update)
{
    updates_.push_back(std::move(update));
}

}  // namespace zeltorav::ui
