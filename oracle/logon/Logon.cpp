#include "oracle/logon/Logon.h"

#include "oracle/logon/DatabaseList.h"
#include "oracle/logon/LogonHistory.h"
#include "oracle/logon/OwnerThread.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/LogonString.h"
#include "oracle/session/Session.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace zeltorav::oracle {

namespace {

const QString dialogCaption = QStringLiteral("Oracle Logon");

// The dialog's properties. Options [ldAuto, ldDatabase, ldDatabaseList, ldLogonHistory]: a "UserId="
// argument is tried without the dialog on the first logon, the database is asked for and offered in a list
// and a history button, and no role is ever offered. The history keeps no password (HistoryWithPassword
// False).
constexpr int retries = 2;  // further offers of the dialog after a failed logon
// Rows the database list shows before it scrolls; it does not limit the number of choices.
constexpr int aliasDropDownCount = 8;
constexpr int historySize = 6;
const QString historyOrganization = QStringLiteral("Zeltorav");
const QString historySection = QStringLiteral("oraLogonHistory");

// Built anew at each use; Execute reads one and tryLogOn writes through another, with the same
// organization, section and size.
LogonHistory logonHistory()
{
    return LogonHistory(historyOrganization, historySection, historySize);
}

// Widgets are created with a Qt parent or put in a layout of the dialog, so they are deleted with
// it and need no destructor here.
class LogonDialog : public QDialog {
public:
    LogonDialog(const LogonHistory& history, const QString& username, const QString& database, QWidget* parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("OracleLogonDialog"));
        setWindowTitle(dialogCaption);

        username_ = new QLineEdit(username, this);
        username_->setObjectName(QStringLiteral("edtUsername"));
        password_ = new QLineEdit(this);
        password_->setObjectName(QStringLiteral("edtPassword"));
        password_->setEchoMode(QLineEdit::Password);
        database_ = new QComboBox(this);
        database_->setObjectName(QStringLiteral("cbxDatabase"));
        database_->setEditable(true);
        // Text typed by the user is used as it stands but not added to the list.
        database_->setInsertPolicy(QComboBox::NoInsert);
        // Completing inline would put a whole choice into the text as it is typed, and Enter would log on there.
        database_->setCompleter(nullptr);
        database_->setMaxVisibleItems(aliasDropDownCount);
        database_->addItems(databaseChoices(history.databases()));
        // Must follow addItems, because filling an empty combo box selects its first item and
        // would overwrite the text.
        database_->setEditText(database);

        auto* historyButton = new QToolButton(this);
        historyButton->setObjectName(QStringLiteral("btnHistory"));
        historyButton->setText(QStringLiteral("History"));
        historyButton->setPopupMode(QToolButton::InstantPopup);
        auto* historyMenu = new QMenu(historyButton);
        for (const LogonHistoryEntry& entry : history.entries()) {
            QAction* action = historyMenu->addAction(entry.text());
            // The entry is captured by copy, since the action fires long after the loop variable
            // is gone.
            connect(action, &QAction::triggered, this, [this, entry] { pick(entry); });
        }
        historyButton->setMenu(historyMenu);
        // With no menu entries there is nothing to open, so the button is greyed out.
        historyButton->setEnabled(!historyMenu->isEmpty());

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("buttonBox"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* fields = new QFormLayout;
        fields->addRow(QStringLiteral("&Username"), username_);
        fields->addRow(QStringLiteral("&Password"), password_);
        fields->addRow(QStringLiteral("&Database"), database_);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(historyButton);
        bottom->addStretch();
        bottom->addWidget(buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(bottom);

        (username.isEmpty() ? static_cast<QWidget*>(username_) : password_)->setFocus();
    }

    QString username() const { return username_->text().trimmed(); }
    // Not trimmed, unlike the other two fields, because blanks can be part of a password.
    QString password() const { return password_->text(); }
    QString database() const { return database_->currentText().trimmed(); }

private:
    // The history holds no password, so one typed for another user is cleared and the focus moves
    // to where the user must go on typing.
    void pick(const LogonHistoryEntry& entry)
    {
        username_->setText(entry.username);
        password_->clear();
        database_->setEditText(entry.database);
        password_->setFocus();
    }

    QLineEdit* username_;
    QLineEdit* password_;
    QComboBox* database_;
};

}  // namespace

// Returns the logon text of the first matching argument, or nothing when none matches. The search
// starts at 1 because element 0 is the program's name.
std::optional<QString> userIdArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Read as the process's own arguments are when their passwords are blanked.
        const QByteArray argument = arguments[i].toUtf8();
        // This view is valid only while argument lives, that is within this round; the match is
        // turned into a QString of its own before returning.
        const std::string_view bytes(argument.constData(), std::size_t(argument.size()));
        if (const std::optional<std::string_view> logonText = userIdLogonText(bytes))
            return QString::fromUtf8(logonText->data(), qsizetype(logonText->size()));
    }
    return std::nullopt;
}

// The arguments come from the application object, so that must exist first. The session is only
// pointed to and must outlive this object.
TOracleLogon::TOracleLogon(TOracleSession* session, QObject* parent)
    : QObject(parent), session_(session), commandLine_(QCoreApplication::arguments())
{
}

// Has an effect only before the first Execute, since later calls no longer look at the arguments.
void TOracleLogon::setCommandLine(const QStringList& arguments)
{
    commandLine_ = arguments;
}

bool TOracleLogon::Execute()
{
    if (std::exchange(firstLogon_, false)) {
        if (const std::optional<QString> logonText = userIdArgument(commandLine_)) {
            const LogonString logon = LogonString::parse(*logonText);
            session_->setLogon(logon.username, logon.password, logon.database);
            if (tryLogOn())
                return true;
        }
    }
    const LogonHistory history = logonHistory();
    for (int attempt = 0; attempt <= retries; ++attempt) {
        QString username = session_->username();
        // The password field starts empty, and so does any password the database text holds.
        QString database = databaseWithoutPassword(session_->database());
        if (username.isEmpty() && database.isEmpty() && !history.entries().isEmpty()) {
            username = history.entries().first().username;
            database = history.entries().first().database;
        }
        struct Typed {
            QString username, password, database;
        };
        std::optional<Typed> answer;
        onThreadOf(*this, [&] {
            LogonDialog dialog(history, username, database, dialogParent());
            if (dialog.exec() == QDialog::Accepted)
                answer = Typed{dialog.username(), dialog.password(), dialog.database()};
        });
        if (!answer)
            return false;
        session_->setLogon(answer->username, answer->password, answer->database);
        if (tryLogOn())
            return true;
    }
    return true;
}

bool TOracleLogon::tryLogOn()
{
    try {
        session_->LogOn();
    } catch (const std::runtime_error& error) {
        onThreadOf(*this,
                   [&] { QMessageBox::critical(dialogParent(), dialogCaption, QString::fromUtf8(error.what())); });
        return false;
    }
    logonHistory().remember(session_->username(), session_->database());
    return true;
}

// The parent may be absent or no widget; then the active window is used, and if that is null too
// the dialog opens without a parent.
QWidget* TOracleLogon::dialogParent() const
{
    if (auto* window = qobject_cast<QWidget*>(parent()))
        return window;
    return QApplication::activeWindow();
}

}  // namespace zeltorav::oracle
