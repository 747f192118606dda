#pragma once

#include "common/RunLog.h"
#include "ui/LogLineQueue.h"

#include <QMetaObject>

namespace zeltorav::ui {

class LiveRepaint;
class LogView;

// The run log that memInfo shows, written from the window's thread or an action's. A line from the
// window's thread is stored at once, one from an action's thread queued for the window's, which takes the
// queue at each repaint, when it has grown, and whenever the program waits for the user; the view is brought
// to the newest lines then too: nobody sees it in between.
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
    void takeQueued();
    void showAppended();

    LogView& view_;
    LiveRepaint& repaint_;
    LogLineQueue queue_;
    bool unshown_ = false;
    QMetaObject::Connection waitingForUser_;
};

}  // namespace zeltorav::ui
