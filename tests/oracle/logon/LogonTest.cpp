#include "oracle/logon/DatabaseList.h"
#include "oracle/logon/Logon.h"
#include "oracle/logon/LogonHistory.h"
#include "oracle/session/Session.h"
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testing::LogonAnswer;
using testing::LogonDialogDriver;
using testing::ShownLogonDialog;
using testsupport::readFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test gets its own settings folder and user data folder, so the history starts empty and the
// user's own history is never touched.
class LogonTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the redirection applies to settings opened from
    // here on, during Execute or in historyTexts.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        QDir(folder_.path()).mkpath(QStringLiteral("config"));
        // QSettings objects that already exist keep their old path, so this has to come before a
        // test opens the history.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.filePath(QStringLiteral("config")));
        qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8());
        // With the program name alone there is no UserId argument, so Execute has to show the
        // dialog.
        logon_.setCommandLine({QStringLiteral("zeltorav")});
    }

    // The folder exists, so SQLite creates the file at the first logon and opens it again at later
    // ones.
    QString goodDatabase() const { return QStringLiteral("sqlite:") + folder_.filePath(QStringLiteral("good.db")); }
    // SQLite creates a missing file but not missing folders, so each logon to this one fails.
    QString badDatabase() const
    {
        return QStringLiteral("sqlite:") + folder_.filePath(QStringLiteral("no/such/folder/bad.db"));
    }
    // The raw text of the file, so that a password would be found under whatever key it was
    // written.
    QByteArray settingsText() const
    {
        return readFile(folder_.filePath(QStringLiteral("config/Zeltorav/oraLogonHistory.conf")));
    }
    // Opens the history anew at each call, with the names and the limit of 6 entries the tests
    // use, so it shows what was stored and not what logon_ may hold.
    QStringList historyTexts() const
    {
        QStringList texts;
        for (const LogonHistoryEntry& entry :
             LogonHistory(QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6).entries())
            texts.append(entry.text());
        return texts;
    }

    // Members are destroyed in reverse order: logon_ goes before the session it points to, and the
    // session before the folder with its database file.
    QTemporaryDir folder_;
    TOracleSession session_;
    TOracleLogon logon_{&session_};
};

// Cancelling is not a failed logon: it brings no message, no second dialog and no history entry.
TEST_F(LogonTest, CancelReturnsFalseAndLeavesTheSessionOff)
{
    const LogonDialogDriver driver({LogonAnswer::cancel()});

    EXPECT_FALSE(logon_.Execute());

    EXPECT_FALSE(session_.Connected());
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(driver.unansweredDialogs(), 0);
    EXPECT_TRUE(driver.messages().isEmpty());
    EXPECT_TRUE(historyTexts().isEmpty());
}

// The result of Execute is ignored because only the look of the dialog matters here. The history
// is empty at this point, so its control has to be disabled.
TEST_F(LogonTest, DialogHidesThePasswordAndOffersEightRowsOfDatabases)
{
    const LogonDialogDriver driver({LogonAnswer::cancel()});
    logon_.Execute();

    ASSERT_EQ(driver.dialogs().size(), 1u);
    const auto& shown = driver.dialogs().front();
    EXPECT_TRUE(shown.passwordHidden);
    EXPECT_EQ(shown.maxVisibleItems, 8);
    EXPECT_THAT(shown.databaseChoices, Contains(embeddedDatabase()));
    EXPECT_FALSE(shown.historyEnabled);
}

// The answers are used in order: two failures and one success make three dialogs but only two
// messages. The passwords differ in their last digit, so one search for "tiger" covers all three.
TEST_F(LogonTest, FailedLogonsShowTheMessageAndOfferTheDialogAgainThenSucceed)
{
    const LogonDialogDriver driver({
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger1"), badDatabase()),
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger2"), badDatabase()),
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger3"), goodDatabase()),
    });

    EXPECT_TRUE(logon_.Execute());

    EXPECT_TRUE(session_.Connected());
    EXPECT_EQ(session_.username(), QStringLiteral("scott"));
    EXPECT_EQ(session_.database(), goodDatabase());
    ASSERT_EQ(driver.dialogs().size(), 3u);
    // A retry shows what was typed, except the password.
    EXPECT_EQ(driver.dialogs()[1].username, QStringLiteral("scott"));
    EXPECT_EQ(driver.dialogs()[1].database, badDatabase());
    EXPECT_TRUE(driver.dialogs()[1].password.isEmpty());
    ASSERT_EQ(driver.messages().size(), 2);
    for (const QString& message : driver.messages()) {
        EXPECT_FALSE(message.isEmpty());
        EXPECT_THAT(message.toStdString(), Not(HasSubstr("tiger")));
    }
    // Only the logon that succeeded is remembered; the two attempts on the bad database leave no
    // entry.
    EXPECT_THAT(historyTexts(), ElementsAre(QStringLiteral("scott@") + goodDatabase()));
}

// A true result means the dialog was confirmed, not that the session is connected, so a caller has
// to ask Connected() as well. The fourth answer would succeed: if a fourth dialog were ever
// offered, the session would connect and the test would fail.
TEST_F(LogonTest, ConfirmedIsTrueEvenWhenEveryAttemptFailed)
{
    const LogonDialogDriver driver({
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), badDatabase()),
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), badDatabase()),
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), badDatabase()),
        LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), goodDatabase()),
    });

    EXPECT_TRUE(logon_.Execute());

    EXPECT_FALSE(session_.Connected());
    EXPECT_EQ(driver.dialogs().size(), 3u) << "the dialog and at most 2 more";
    EXPECT_EQ(driver.messages().size(), 3);
    EXPECT_EQ(session_.database(), badDatabase()) << "the values entered stay in the session";
    EXPECT_TRUE(historyTexts().isEmpty());
}

TEST_F(LogonTest, HistoryKeepsTheLastSixLogonsNewestFirstWithoutPasswords)
{
    // The driver lives for one round, so each logon has its own single answer. Logging off makes
    // the next round start from an unconnected session.
    for (int i = 1; i <= 8; ++i) {
        const QString user = QStringLiteral("user%1").arg(i);
        const LogonDialogDriver driver({LogonAnswer::confirm(user, QStringLiteral("secret%1").arg(i), goodDatabase())});
        ASSERT_TRUE(logon_.Execute());
        session_.LogOff();
    }
    QStringList expected;
    // Eight logons against a limit of six: user8 down to user3 remain, while user1 and user2 have
    // dropped out.
    for (int i = 8; i >= 3; --i)
        expected.append(QStringLiteral("user%1@").arg(i) + goodDatabase());
    EXPECT_EQ(historyTexts(), expected);
    EXPECT_THAT(settingsText().toStdString(), Not(HasSubstr("secret")));

    // Logging on again as an older entry moves it up instead of repeating it.
    const LogonDialogDriver again({LogonAnswer::pickHistory(3, QStringLiteral("secret5"))});
    ASSERT_TRUE(logon_.Execute());
    ASSERT_EQ(again.dialogs().size(), 1u);
    EXPECT_TRUE(again.dialogs().front().historyEnabled);
    // The dialog was filled before this logon was remembered, so it is compared with the list as
    // it stood before the move below.
    EXPECT_EQ(again.dialogs().front().historyEntries, expected);
    EXPECT_EQ(again.dialogs().front().username, QStringLiteral("user8")) << "the latest logon is offered first";
    EXPECT_EQ(session_.username(), QStringLiteral("user5"));
    EXPECT_TRUE(session_.Connected());
    // Positions count from 0, so entry 3 of user8, user7, user6, user5, user4, user3 is user5.
    // Moving it to the front gives user5, user8, user7, user6, user4, user3, still six entries.
    expected.move(3, 0);
    EXPECT_EQ(historyTexts(), expected);
    EXPECT_THAT(again.dialogs().front().databaseChoices, Contains(goodDatabase()));
}

// libpq's connection strings keep their passwords out of the history, the drop-down and the database
// field, whichever form they take.
TEST_F(LogonTest, PostgresConnectionStringsAreKeptWithoutTheirPasswords)
{
    testsupport::PostgresServer& server = testsupport::PostgresServer::shared();
    server.recreateDatabase("logon_forms");
    const QString port = QString::number(server.port());
    const QString password = QString::fromStdString(testsupport::PostgresServer::superuserPassword());
    const struct {
        QString typed, kept;
    } cases[] = {
        {QStringLiteral("postgresql:host=127.0.0.1 port=%1 dbname=logon_forms user=postgres password='%2'")
             .arg(port, password),
         QStringLiteral("postgresql:host=127.0.0.1 port=%1 dbname=logon_forms user=postgres").arg(port)},
        {QStringLiteral("postgresql://postgres:%2@127.0.0.1:%1/logon_forms?application_name=a").arg(port, password),
         QStringLiteral("postgresql://postgres@127.0.0.1:%1/logon_forms?application_name=a").arg(port)},
        {QStringLiteral("postgres://127.0.0.1:%1/logon_forms?user=postgres&password=%2").arg(port, password),
         QStringLiteral("postgres://127.0.0.1:%1/logon_forms?user=postgres").arg(port)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), c.typed)});
        ASSERT_TRUE(logon_.Execute());
        EXPECT_TRUE(session_.Connected());
        session_.LogOff();
        EXPECT_EQ(historyTexts().front(), u'@' + c.kept);
    }
    const LogonDialogDriver next({LogonAnswer::cancel()});
    EXPECT_FALSE(logon_.Execute());
    ASSERT_EQ(next.dialogs().size(), 1u);
    EXPECT_EQ(next.dialogs().front().database, std::end(cases)[-1].kept) << "the last logon's database is offered";
    for (const auto& c : cases)
        EXPECT_THAT(next.dialogs().front().databaseChoices, Contains(c.kept));
    for (const QString& shown : next.dialogs().front().databaseChoices + next.dialogs().front().historyEntries)
        EXPECT_THAT(shown.toStdString(), Not(HasSubstr(password.toStdString())));
    EXPECT_THAT(settingsText().toStdString(), Not(HasSubstr(password.toStdString())));
}

// The argument has an empty user and password before the "@", which is enough for SQLite, and its
// odd case shows that the key is matched in any case.
TEST_F(LogonTest, UserIdArgumentLogsOnWithoutTheDialogOnlyTheFirstTime)
{
    logon_.setCommandLine({QStringLiteral("zeltorav"), QStringLiteral("uSeRiD=@") + goodDatabase()});
    {
        // This driver has no answers, and its block ends before the next driver is built.
        const LogonDialogDriver driver;
        EXPECT_TRUE(logon_.Execute());
        EXPECT_TRUE(session_.Connected());
        EXPECT_TRUE(driver.dialogs().empty());
    }
    session_.LogOff();
    // The command line still holds the argument, yet the second Execute asks the user: the
    // argument is used up by the first.
    const LogonDialogDriver driver({LogonAnswer::cancel()});
    EXPECT_FALSE(logon_.Execute());
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_FALSE(session_.Connected());
}

// The attempt with the argument gives the one message, then the dialog opens with the argument's
// user and database filled in but is answered with a database that works.
TEST_F(LogonTest, FailingUserIdArgumentFallsBackToTheDialog)
{
    logon_.setCommandLine({QStringLiteral("zeltorav"), QStringLiteral("UserId=scott/tiger@") + badDatabase()});
    const LogonDialogDriver driver({LogonAnswer::confirm(QStringLiteral("scott"), QString(), goodDatabase())});

    EXPECT_TRUE(logon_.Execute());

    EXPECT_TRUE(session_.Connected());
    ASSERT_EQ(driver.messages().size(), 1);
    EXPECT_THAT(driver.messages().front().toStdString(), Not(HasSubstr("tiger")));
    ASSERT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(driver.dialogs().front().username, QStringLiteral("scott"));
    EXPECT_EQ(driver.dialogs().front().database, badDatabase());
}

// The result is optional: an argument with nothing after the "=" gives an empty string, while no
// matching argument gives nullopt. The literal with the long s is split because a hex escape would
// take the following "e" as another digit.
TEST(UserIdArgumentTest, FindsTheFirstUserIdAfterTheProgramName)
{
    const auto find = [](QStringList arguments) { return userIdArgument(arguments); };
    EXPECT_EQ(find({"zeltorav", "USERID=scott/tiger@orcl"}), QStringLiteral("scott/tiger@orcl"));
    EXPECT_EQ(find({"zeltorav", "-x", "userid=a@b", "UserId=c@d"}), QStringLiteral("a@b"));
    EXPECT_EQ(find({"zeltorav", "UserId="}), QString());
    EXPECT_EQ(find({"UserId=program-name-only"}), std::nullopt);
    // The key has to be exactly the text before the "=", so a longer word, leading dashes or a
    // missing "=" do not match.
    EXPECT_EQ(find({"zeltorav", "UserIds=a@b", "--userid=a@b", "UserId"}), std::nullopt);
    // Only ASCII letters match in any case, as where the password is blanked in the process's arguments:
    // a long s (which folds to s) would otherwise log on with a password left showing.
    EXPECT_EQ(find({"zeltorav", QString::fromUtf8("U\xC5\xBF"
                                                  "erId=scott/tiger@orcl")}),
              std::nullopt);
}

// The history is seeded directly, without a logon, so "sales" need not be a database that exists.
TEST_F(LogonTest, DatabaseDropDownListsTheChoicesAndEarlierDatabases)
{
    LogonHistory(QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6).remember("scott", "sales");
    const LogonDialogDriver driver({LogonAnswer::cancel()});

    logon_.Execute();

    ASSERT_EQ(driver.dialogs().size(), 1u);
    const ShownLogonDialog& shown = driver.dialogs().front();
    EXPECT_EQ(shown.databaseChoices, databaseChoices({QStringLiteral("sales")}));
    EXPECT_THAT(shown.databaseChoices, Contains(embeddedDatabase()));
    EXPECT_EQ(shown.username, QStringLiteral("scott")) << "the latest logon is offered";
    EXPECT_EQ(shown.database, QStringLiteral("sales"));
    EXPECT_TRUE(shown.password.isEmpty());
}

// Types key by key into the real combo box instead of using the driver, since completion reacts to
// single keys. With inline completion the text would grow beyond "sqlite:".
TEST_F(LogonTest, TypingTheStartOfAChoiceLeavesTheDatabaseAsTyped)
{
    QString typed;
    QStringList offered;
    // Execute blocks in the modal dialog, so the timer is set first and fires in the dialog's own
    // event loop. The captured locals outlive it because Execute returns only after the dialog
    // closes.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* database = dialog->findChild<QComboBox*>(QStringLiteral("cbxDatabase"));
        ASSERT_NE(database, nullptr);
        database->clearEditText();
        // Completion follows the keys of a field that has the focus.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        database->lineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(database->lineEdit(), QStringLiteral("sqlite:"));
        // The text and the entries are copied out while the dialog is still open.
        typed = database->currentText();
        for (int i = 0; i < database->count(); ++i)
            offered.append(database->itemText(i));
        dialog->close();
    });

    EXPECT_FALSE(logon_.Execute());

    EXPECT_EQ(typed, QStringLiteral("sqlite:")) << "no completion changed the text";
    EXPECT_THAT(offered, Contains(embeddedDatabase())) << "the drop-down still offers its entries";
}

}  // namespace
}  // namespace zeltorav::oracle
