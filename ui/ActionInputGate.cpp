/*
 * Drops one window's input for as long as the object lives. The filter sits on the application
 * object, so it sees events before their receivers do. It swallows those that are both user input
 * and aimed at a widget of that window, and lets the rest through.
 */
#include "ui/ActionInputGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace zeltorav::ui {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

}  // namespace

ActionInputGate::ActionInputGate(QWidget& window) : window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ActionInputGate::~ActionInputGate()
{
    // Waiting events must be delivered while the filter is still installed; removed first, it
    // would let stale clicks act.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ActionInputGate::eventFilter(QObject* target, QEvent* event)
{
    if (!isUserInput(event->type()))
        return false;
    // Targets that are not widgets, such as the native window object, pass here; the event is
    // caught when it is forwarded to a widget.
    const auto* widget = qobject_cast<const QWidget*>(target);
    return widget != nullptr && widget->window() == &window_;
}

}  // namespace zeltorav::ui
