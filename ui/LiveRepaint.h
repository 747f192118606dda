#pragma once

#include <QElapsedTimer>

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

private:
    QElapsedTimer sinceRepaint_;
};

}  // namespace zeltorav::ui
