#include "ui/MemoRunLog.h"

#include "ui/LiveRepaint.h"

#include <QAbstractEventDispatcher>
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
    // A message box or dialog opened in the middle of a run waits for the user: the log behind it must be
    // complete by then.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        waitingForUser_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &memo_, [this] {
            if (!pending_.isEmpty())
                bringEditorUpToDate();
        });
}

MemoRunLog::~MemoRunLog()
{
    QObject::disconnect(waitingForUser_);
}

void MemoRunLog::append(const std::string& line)
{
    pending_ += QString::fromStdString(line);
    pending_ += QLatin1Char('\n');
    if (repaint_.due())
        showNewLines();
}

void MemoRunLog::bringEditorUpToDate()
{
    QTextDocument& document = *memo_.document();
    // A cursor of its own, so that the user's caret or selection in the log does not decide where the
    // lines go; kept from insertion to insertion, as finding the end anew is not free either.
    if (end_.isNull() || end_.document() != &document || end_.position() != document.characterCount() - 1) {
        end_ = QTextCursor(&document);
        end_.movePosition(QTextCursor::End);
        textFormat_ = end_.charFormat();
    }
    {
        // Every change would make the editor fit its scroll bar and caret to the new text at once; that
        // is done below, once.
        const QSignalBlocker quietDocument(document);
        const QSignalBlocker quietLayout(document.documentLayout());
        // Each line break becomes a block, which takes on the formats at the end of the log.
        end_.insertText(pending_, textFormat_);
    }
    pending_.clear();
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    emit layout.documentSizeChanged(layout.documentSize());
    // The newest lines are the ones to see while the run goes on.
    memo_.verticalScrollBar()->setValue(memo_.verticalScrollBar()->maximum());
    memo_.viewport()->update();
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
    bringEditorUpToDate();
    repaint_.now();
}

}  // namespace zeltorav::ui
