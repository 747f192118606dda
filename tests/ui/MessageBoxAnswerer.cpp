#include "tests/ui/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxAnswerer::MessageBoxAnswerer(WhileOpen whileOpen) : whileOpen_(std::move(whileOpen))
{
    connect(&poll_, &QTimer::timeout, this, &MessageBoxAnswerer::answerOpenBox);
    poll_.start(10);
}

void MessageBoxAnswerer::answerOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    seen_.push_back({box->icon(), box->windowTitle(), box->text(), box->textFormat(), box->standardButtons(),
                     box->windowModality(), box->parentWidget() != nullptr});
    if (whileOpen_)
        whileOpen_(*box);
    // Without an OK button the box is rejected, so the waiting code still continues.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
