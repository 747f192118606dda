#pragma once

#include <QElapsedTimer>

namespace zeltorav::ui {

// Keeps the window painted while an action runs on the user-interface thread. Input stays
// queued until the action is over, so nothing the user does can start a second one meanwhile.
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
