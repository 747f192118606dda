#pragma once

#include "common/RunLog.h"

#include <QMetaObject>

namespace zeltorav::ui {

class LiveRepaint;
class LogView;

// The run log that memInfo shows. Each line is stored at once; the view is brought to the newest lines at
// each repaint, and whenever the program waits for the user: nobody sees the view in between.
class MemoRunLog : public RunLog {
public:
    MemoRunLog(LogView& view, LiveRepaint& repaint);
    ~MemoRunLog() override;
    MemoRunLog(const MemoRunLog&) = delete;
    MemoRunLog& operator=(const MemoRunLog&) = delete;
    void append(const std::string& line) override;
    void appendOfKind(const std::string& line, LineKind kind) override;

    // Puts the caret at the end of the last line, which scrolls the newest lines into view.
    void moveCaretToEnd();

private:
    void showAppended();

    LogView& view_;
    LiveRepaint& repaint_;
    bool unshown_ = false;
    QMetaObject::Connection waitingForUser_;
};

}  // namespace zeltorav::ui
