#include "MemoRunLog.h"

#include "LiveRepaint.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zeltorav::ui {

void MemoRunLog::append(const std::string& line)
{
    // A cursor of its own, so that the user's caret or selection in the log does not decide where
    // the line goes.
    QTextCursor end(memo_.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(line) + u'\n');
    repaint_.ifDue();
}

void MemoRunLog::moveCaretToEnd()
{
    // The text ends with a line break; one before it is the end of the last line.
    QTextCursor caret(memo_.document());
    caret.setPosition(std::max(0, memo_.document()->characterCount() - 2));
    memo_.setTextCursor(caret);
    memo_.ensureCursorVisible();
}

}  // namespace zeltorav::ui
