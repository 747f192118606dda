#pragma once

namespace zeltorav::ui {

// The wait cursor over the whole application while an action runs, set once for the action: each change
// of cursor is a round trip to the display, which per command would cost a run more than its commands.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // The usual cursor while the action waits for the user's answer in a box of its own.
    class Lifted {
    public:
        Lifted();
        ~Lifted();
        Lifted(const Lifted&) = delete;
        Lifted& operator=(const Lifted&) = delete;

    private:
        bool wasSet_;
    };
};

}  // namespace zeltorav::ui
