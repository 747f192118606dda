/*
 * Brings log lines from several threads into one view in order. append hands its line to
 * appendOfKind, which writes to the view on the view's own thread and into queue_ from others.
 * showAppended empties that queue and scrolls if unshown_ says something is new; repaints, posted
 * calls and an event loop about to block lead to it.
 */
#include "ui/MemoRunLog.h"

#include "ui/LiveRepaint.h"
#include "ui/LogView.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace zeltorav::ui {

namespace {

LogLines::Kind shownAs(LineKind kind)
{
    switch (kind) {
    case LineKind::Error: return LogLines::Kind::ErrorStart;
    case LineKind::ErrorDetail: return LogLines::Kind::ErrorDetail;
    case LineKind::Report:
    case LineKind::Output:
    case LineKind::Summary: break;
    }
    return LogLines::Kind::Plain;
}

}  // namespace

MemoRunLog::MemoRunLog(LogView& view, LiveRepaint& repaint) : view_(view), repaint_(repaint)
{
    repaint_.beforeEach([this] { showAppended(); });
    // A message box or dialog opened in the middle of a run waits for the user: the log behind it must show
    // every line by then.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        waitingForUser_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &view_, [this] { showAppended(); });
}

MemoRunLog::~MemoRunLog()
{
    // The connected lambda holds this, and view_, its context object, may live longer.
    QObject::disconnect(waitingForUser_);
}

void MemoRunLog::append(const std::string& line)
{
    appendOfKind(line, LineKind::Report);
}

void MemoRunLog::appendOfKind(const std::string& line, LineKind kind)
{
    if (QThread::currentThread() != view_.thread()) {
        // Only a push that returns true posts a call, so events don't pile up one per line.
        if (queue_.push(line, kind))
            QMetaObject::invokeMethod(
                &view_, [this] { showAppended(); }, Qt::QueuedConnection);
        return;
    }
    // Lines already queued go in first, ahead of this newer one.
    takeQueued();
    view_.appendLine(line, shownAs(kind));
    unshown_ = true;
}

void MemoRunLog::takeQueued()
{
    queue_.takeAll([this](std::string_view line, LineKind kind) {
        view_.appendLine(line, shownAs(kind));
        unshown_ = true;
    });
}

void MemoRunLog::showAppended()
{
    takeQueued();
    if (unshown_) {
        unshown_ = false;
        view_.showEnd();
    }
}

void MemoRunLog::moveCaretToEnd()
{
    takeQueued();
    unshown_ = false;
    view_.moveCaretToEnd();
    repaint_.now();
}

}  // namespace zeltorav::ui
