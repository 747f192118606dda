#include "ui/LogFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zeltorav::ui {

LogFindBar::LogFindBar(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("barFind"));
    edit_->setObjectName(QStringLiteral("edtFind"));
    status_->setObjectName(QStringLiteral("lblFindStatus"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    layout->addWidget(edit_, 1);
    const auto addButton = [&](const QString& text, const char* name, auto action) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, action);
        layout->addWidget(button);
    };
    addButton(QStringLiteral("Next"), "btnFindNext", [this] { emit findRequested(text(), false); });
    addButton(QStringLiteral("Previous"), "btnFindPrevious", [this] { emit findRequested(text(), true); });
    layout->addWidget(status_);
    addButton(QStringLiteral("\u00D7"), "btnFindClose", [this] {
        hide();
        emit closed();
    });
    connect(edit_, &QLineEdit::textEdited, this, &LogFindBar::textTyped);
    hide();
}

QString LogFindBar::text() const
{
    return edit_->text();
}

void LogFindBar::setText(const QString& text)
{
    edit_->setText(text);
}

void LogFindBar::open()
{
    show();
    edit_->selectAll();
    edit_->setFocus(Qt::ShortcutFocusReason);
}

void LogFindBar::showMatch(std::size_t index, std::size_t total)
{
    if (text().isEmpty())
        status_->clear();
    else if (total == 0)
        status_->setText(QStringLiteral("Not found"));
    else
        status_->setText(QStringLiteral("%1 of %2").arg(index).arg(total));
}

void LogFindBar::keyPressEvent(QKeyEvent* event)
{
    const bool backward = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3: emit findRequested(text(), backward); return;
    case Qt::Key_Escape:
        hide();
        emit closed();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace zeltorav::ui
