#include "ui/ScriptQuestionBox.h"

#include "oracle/logon/OwnerThread.h"
#include "ui/WaitCursor.h"

#include <QInputDialog>
#include <QLineEdit>

namespace zeltorav::ui {

std::optional<std::string> ScriptQuestionBox::askVariable(const std::string& name)
{
    return ask("Enter value for " + name + ":", false);
}

std::optional<std::string> ScriptQuestionBox::accept(const std::string& prompt, bool hidden)
{
    return ask(prompt, hidden);
}

std::optional<std::string> ScriptQuestionBox::ask(const std::string& label, bool hidden)
{
    std::optional<std::string> answer;
    oracle::onThreadOf(parent_, [&] {
        const WaitCursor::Lifted answering;
        QInputDialog box(&parent_);
        box.setObjectName(QStringLiteral("ScriptQuestionBox"));
        box.setWindowTitle(QStringLiteral("Script input"));
        box.setLabelText(QString::fromStdString(label));
        box.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        if (box.exec() == QDialog::Accepted)
            answer = box.textValue().toStdString();
    });
    return answer;
}

}  // namespace zeltorav::ui
