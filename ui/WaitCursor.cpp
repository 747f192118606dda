#include "ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zeltorav::ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

WaitCursor::Lifted::Lifted() : wasSet_(QGuiApplication::overrideCursor() != nullptr)
{
    if (wasSet_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

WaitCursor::Lifted::~Lifted()
{
    if (wasSet_)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace zeltorav::ui
