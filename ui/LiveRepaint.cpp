#include "ui/LiveRepaint.h"

#include <utility>

namespace zeltorav::ui {

namespace {

constexpr int repaintIntervalMs = 100;

}  // namespace

LiveRepaint::LiveRepaint()
{
    tick_.setInterval(repaintIntervalMs);
    QObject::connect(&tick_, &QTimer::timeout, [this] { now(); });
}

void LiveRepaint::now()
{
    for (const auto& update : updates_)
        update();
}

void LiveRepaint::start()
{
    now();
    tick_.start();
}

void LiveRepaint::stop()
{
    tick_.stop();
    now();
}

void LiveRepaint::beforeEach(std::function<void()> update)
{
    updates_.push_back(std::move(update));
}

}  // namespace zeltorav::ui
