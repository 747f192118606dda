#pragma once

#include "RunLog.h"

#include <QTextCursor>
#include <QTextFormat>

class QPlainTextEdit;

namespace zeltorav::ui {

class LiveRepaint;

// The run log shown in a read-only editor: each line is added at the end, followed by a line break.
class MemoRunLog : public RunLog {
public:
    MemoRunLog(QPlainTextEdit& memo, LiveRepaint& repaint);
    void append(const std::string& line) override;

    // Brings the editor up to date and puts the caret at the end of the last line, which scrolls the
    // newest lines into view.
    void moveCaretToEnd();

private:
    void showNewLines();

    QPlainTextEdit& memo_;
    LiveRepaint& repaint_;
    QTextCursor end_;
    // The formats at the end of the log, which every line takes on.
    QTextBlockFormat lineFormat_;
    QTextCharFormat textFormat_;
};

}  // namespace zeltorav::ui
