#pragma once

#include "common/RunLog.h"

#include <QMetaObject>
#include <QString>
#include <QTextCursor>
#include <QTextFormat>

class QPlainTextEdit;

namespace zeltorav::ui {

class LiveRepaint;

// The run log shown in a read-only editor: each line is added at the end, followed by a line break.
// Lines reach the editor at each repaint, and whenever the program waits for the user, all at once:
// one insertion of many lines costs the document far less than one per line, and nobody sees the
// editor between two repaints.
class MemoRunLog : public RunLog {
public:
    MemoRunLog(QPlainTextEdit& memo, LiveRepaint& repaint);
    ~MemoRunLog() override;
    MemoRunLog(const MemoRunLog&) = delete;
    MemoRunLog& operator=(const MemoRunLog&) = delete;
    void append(const std::string& line) override;

    // Puts the lines not yet in the editor into it and shows them.
    void showNewLines();
    // Brings the editor up to date and puts the caret at the end of the last line, which scrolls the
    // newest lines into view.
    void moveCaretToEnd();

private:
    void bringEditorUpToDate();

    QPlainTextEdit& memo_;
    LiveRepaint& repaint_;
    QTextCursor end_;
    // The format at the end of the log, which every line takes on.
    QTextCharFormat textFormat_;
    // Each line followed by its line break.
    QString pending_;
    QMetaObject::Connection waitingForUser_;
};

}  // namespace zeltorav::ui
