/*
 * Plays the user for modal windows from a timer. Each tick looks at the active modal window: a
 * message box is recorded and accepted, while a logon dialog is first recorded as shown and then
 * given the next answer from the queue. The driver must exist before the dialog opens, and its
 * thread must run an event loop, which a modal dialog's exec does.
 */
#include "tests/support/LogonDialogDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <utility>

namespace zeltorav::oracle::testing {

namespace {

void typeInto(QLineEdit* edit, const QString& text)
{
    // The dialog may open with a text already filled in, which the typed keys would otherwise add
    // to.
    edit->clear();
    QTest::keyClicks(edit, text);
}

}  // namespace

LogonAnswer LogonAnswer::confirm(QString username, QString password, QString database)
{
    return {Kind::Confirm, std::move(username), std::move(password), std::move(database), 0};
}

LogonAnswer LogonAnswer::cancel()
{
    // A default LogonAnswer is of kind Cancel.
    return {};
}

LogonAnswer LogonAnswer::pickHistory(int index, QString password)
{
    return {Kind::PickHistory, {}, std::move(password), {}, index};
}

LogonDialogDriver::LogonDialogDriver(std::vector<LogonAnswer> answers) : answers_(answers.begin(), answers.end())
{
    connect(&timer_, &QTimer::timeout, this, &LogonDialogDriver::answerOpenWindow);
    timer_.start(10);
}

void LogonDialogDriver::answerOpenWindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        messages_.append(box->text());
        box->accept();
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || dialog->objectName() != QLatin1String("OracleLogonDialog"))
        return;

    auto* username = dialog->findChild<QLineEdit*>(QStringLiteral("edtUsername"));
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    auto* database = dialog->findChild<QComboBox*>(QStringLiteral("cbxDatabase"));
    auto* history = dialog->findChild<QToolButton*>(QStringLiteral("btnHistory"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // The fields are found by object name, so renaming one in the dialog ends here: it is closed
    // and counted instead of leaving the test waiting.
    if (!username || !password || !database || !history || !buttons) {
        ++unanswered_;
        dialog->reject();
        return;
    }
    // Taken before anything is typed, so it holds what the dialog itself filled in.
    ShownLogonDialog shown;
    shown.username = username->text();
    shown.password = password->text();
    shown.database = database->currentText();
    shown.passwordHidden = password->echoMode() == QLineEdit::Password;
    shown.maxVisibleItems = database->maxVisibleItems();
    for (int i = 0; i < database->count(); ++i)
        shown.databaseChoices.append(database->itemText(i));
    const QList<QAction*> historyActions = history->menu() ? history->menu()->actions() : QList<QAction*>();
    for (const QAction* action : historyActions)
        shown.historyEntries.append(action->text());
    shown.historyEnabled = history->isEnabled();
    dialogs_.push_back(shown);

    if (answers_.empty()) {
        ++unanswered_;
        buttons->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    // Copied, as pop_front destroys the element, and removed before the clicks so that no answer
    // serves twice.
    const LogonAnswer answer = answers_.front();
    answers_.pop_front();
    switch (answer.kind) {
    case LogonAnswer::Kind::Cancel: buttons->button(QDialogButtonBox::Cancel)->click(); return;
    case LogonAnswer::Kind::Confirm:
        typeInto(username, answer.username);
        database->setEditText(answer.database);
        break;
    case LogonAnswer::Kind::PickHistory:
        // An index equal to the number of entries is already too large: with two entries only 0
        // and 1 can be picked.
        if (answer.historyIndex >= historyActions.size()) {
            ++unanswered_;
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        // The entry is triggered before the password is typed, so whatever it puts into that field
        // is replaced.
        historyActions[answer.historyIndex]->trigger();
        break;
    }
    typeInto(password, answer.password);
    buttons->button(QDialogButtonBox::Ok)->click();
}

}  // namespace zeltorav::oracle::testing
