#include "MemoRunLog.h"

#include "LiveRepaint.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>

namespace zeltorav::ui {

MemoRunLog::MemoRunLog(QPlainTextEdit& memo, LiveRepaint& repaint) : memo_(memo), repaint_(repaint)
{
    // The log is only appended to: an undo history would hold a second copy of every line.
    memo_.setUndoRedoEnabled(false);
}

void MemoRunLog::append(const std::string& line)
{
    QTextDocument& document = *memo_.document();
    // A cursor of its own, so that the user's caret or selection in the log does not decide where the
    // line goes; kept from line to line, as finding the end anew costs as much as the line itself.
    if (end_.isNull() || end_.document() != &document || end_.position() != document.characterCount() - 1) {
        end_ = QTextCursor(&document);
        end_.movePosition(QTextCursor::End);
        lineFormat_ = end_.blockFormat();
        textFormat_ = end_.charFormat();
    }
    {
        // Every change would make the editor fit its scroll bar and caret to the new text, which lays
        // out the line at once, thousands of times between two repaints that show the log. The line goes
        // into the document all the same; the editor is brought up to date when the log is shown.
        const QSignalBlocker quietDocument(document);
        const QSignalBlocker quietLayout(document.documentLayout());
        // In one edit block the line and its break are one change to the document.
        end_.beginEditBlock();
        end_.insertText(QString::fromStdString(line), textFormat_);
        end_.insertBlock(lineFormat_, textFormat_);
        end_.endEditBlock();
    }
    if (repaint_.due())
        showNewLines();
}

void MemoRunLog::moveCaretToEnd()
{
    showNewLines();
    // The text ends with a line break; one before it is the end of the last line.
    QTextCursor caret(memo_.document());
    caret.setPosition(std::max(0, memo_.document()->characterCount() - 2));
    memo_.setTextCursor(caret);
    memo_.ensureCursorVisible();
}

void MemoRunLog::showNewLines()
{
    QAbstractTextDocumentLayout& layout = *memo_.document()->documentLayout();
    emit layout.documentSizeChanged(layout.documentSize());
    // The newest lines are the ones to see while the run goes on.
    memo_.verticalScrollBar()->setValue(memo_.verticalScrollBar()->maximum());
    memo_.viewport()->update();
    repaint_.now();
}

}  // namespace zeltorav::ui
