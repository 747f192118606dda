#pragma once

#include <QElapsedTimer>

#include <functional>
#include <vector>

namespace zeltorav::ui {

// Keeps the window painted, and the progress box answering, while an action runs on the user-interface
// thread. Input reaches the window meanwhile only to be thrown away (ActionInputGate), never queued for
// later.
class LiveRepaint {
public:
    // Repaints at once.
    void now();
    // Repaints when the last repaint is at least a tenth of a second ago.
    void ifDue();
    // True when ifDue would repaint now.
    bool due() const;
    // What brings a widget up to date before each repaint: it is told of the progress as often as it
    // likes, and does the work of showing it only as often as anyone can see it.
    void beforeEach(std::function<void()> update);

private:
    QElapsedTimer sinceRepaint_;
    std::vector<std::function<void()>> updates_;
};

}  // namespace zeltorav::ui
