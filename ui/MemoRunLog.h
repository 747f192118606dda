#pragma once

#include "RunLog.h"

class QPlainTextEdit;

namespace zeltorav::ui {

class LiveRepaint;

// The run log shown in a read-only editor: each line is added at the end, followed by a line break.
class MemoRunLog : public RunLog {
public:
    MemoRunLog(QPlainTextEdit& memo, LiveRepaint& repaint) : memo_(memo), repaint_(repaint) {}
    void append(const std::string& line) override;

    // Puts the caret at the end of the last line, which scrolls the newest lines into view.
    void moveCaretToEnd();

private:
    QPlainTextEdit& memo_;
    LiveRepaint& repaint_;
};

}  // namespace zeltorav::ui
