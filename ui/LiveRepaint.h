#pragma once

#include <QTimer>

#include <functional>
#include <vector>

namespace zeltorav::ui {

// Brings what shows an action's progress up to date a few times a second while the action runs in a thread
// of its own: whatever shows progress (the log view, the progress box) is told of it as often as it comes,
// which costs a store, and does the work of showing it only as often as anyone can see it.
class LiveRepaint {
public:
    LiveRepaint();
    // Brings everything up to date now.
    void now();
    // Ticks from now until stop.
    void start();
    void stop();
    void beforeEach(std::function<void()> update);

private:
    QTimer tick_;
    std::vector<std::function<void()>> updates_;
};

}  // namespace zeltorav::ui
