/*
 * Runs scripts through runScriptOnOracle from end to end, with an SQLite file as the database, a
 * driver that answers the logon dialog and a log that keeps its lines. A test writes a script,
 * queues the dialog answers it expects to need, calls run() and then checks three things: the
 * logged lines and their order, whether the session is still connected, and what was committed to
 * the database file. Session, logon and script objects last for the whole test, so a second run()
 * starts from whatever the first one left in them.
 */
#include "common/RunLog.h"
#include "oracle/AutoExecution.h"
#include "oracle/logon/Logon.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/QtFiles.h"
#include "tests/support/RecordingRunLog.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testing::LogonAnswer;
using testing::LogonDialogDriver;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives lines.size() when the line is absent, so comparing the result with the size is the test
// for "never logged".
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Where the runner echoed a command, however it ends the echo.
std::size_t echoOf(const std::vector<std::string>& lines, const std::string& command)
{
    // Matches by prefix and takes the first hit; like indexOf it gives lines.size() when nothing
    // matches.
    return static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(command); })
        - lines.begin());
}

// Searches the half-open range [from, to). Callers must make sure that from <= to <= lines.size(),
// as the iterators are not checked.
bool anyLineContains(const std::vector<std::string>& lines, std::size_t from, std::size_t to, const std::string& text)
{
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from),
                       lines.begin() + static_cast<std::ptrdiff_t>(to),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The script file, the database file and the logon history of one test, all in a temporary folder.
class AutoExecutionTest : public ::testing::Test {
protected:
    // Points Qt's user settings and the data folder into the temporary folder, so that a logon
    // history from outside cannot influence a test. Both settings hold for the whole process,
    // which is why every test sets them again for its own folder.
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with paths in
        // a folder that does not exist.
        ASSERT_TRUE(folder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8());
        // Only a program name and no UserId argument: a run that has to log on must then ask
        // through the dialog.
        logon_.setCommandLine({QStringLiteral("zeltorav")});
    }

    // The path is the same on each call, so a second call replaces the script and scriptPath_
    // stays valid.
    std::string writeScript(const QByteArray& text) const
    {
        const QString path = folder_.filePath(QStringLiteral("script.sql"));
        testsupport::writeFile(path, text);
        return path.toStdString();
    }

    QString databasePath() const { return folder_.filePath(QStringLiteral("run.db")); }
    QString database() const { return QStringLiteral("sqlite:") + databasePath(); }
    LogonAnswer logOn() const { return LogonAnswer::confirm(QString(), QString(), database()); }

    // Counted through a connection of its own, so that what the script left uncommitted does not count.
    int rowsIn(const QString& table) const
    {
        // Stays -1 when the file cannot be opened or the query fails. A missing table thus gives
        // -1 and an empty one 0.
        int rows = -1;
        {
            // The connection and its query live in this inner block because Qt wants both gone
            // before removeDatabase() is called for their name.
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            check.setDatabaseName(databasePath());
            if (check.open()) {
                QSqlQuery query(check);
                if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
                    rows = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

    void run() { runScriptOnOracle(scriptPath_, log_, session_, logon_, script_); }

    // Declared first and so destroyed last: the folder is deleted only after the session that may
    // hold the database file open. For the same reason session_ stands before logon_ and script_,
    // which keep its address.
    QTemporaryDir folder_;
    TOracleSession session_;
    TOracleLogon logon_{&session_};
    TOracleScript script_{&session_};
    RecordingRunLog log_;
    std::string scriptPath_;
};

// The third of five commands fails and the run goes on: rows 1 and 3 are committed, which makes
// the count 2.
TEST_F(AutoExecutionTest, LogsOnRunsEveryCommandLogsOffInTheLoggedOrder)
{
    scriptPath_ = writeScript(
        "CREATE TABLE items (id INTEGER PRIMARY KEY);\r\n"
        "INSERT INTO items VALUES (1);\r\n"
        "INSERT INTO missing_table VALUES (2);\r\n"
        "INSERT INTO items VALUES (3);\r\n"
        "COMMIT;\r\n");
    const LogonDialogDriver driver({logOn()});

    run();

    const auto& lines = log_.lines;
    // Keeps the indexes below in range: with four lines, the first two and the last two are
    // distinct.
    ASSERT_GE(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Executing script... ");
    EXPECT_EQ(lines[1], "Oracle LoggedOn.");
    EXPECT_EQ(lines[lines.size() - 2], "Oracle LoggedOff.");
    EXPECT_EQ(lines.back(), "Done.");
    const std::size_t failing = echoOf(lines, "INSERT INTO missing_table VALUES (2)");
    const std::size_t third = echoOf(lines, "INSERT INTO items VALUES (3)");
    // Shows that the failing command was echoed at all, since a missing echo would give
    // lines.size(), and makes failing + 1 a valid start for the search.
    ASSERT_LT(failing, third) << ::testing::PrintToString(lines);
    EXPECT_TRUE(anyLineContains(lines, failing + 1, third, "ERROR at line 3 of "))
        << "the error stands between the good commands: " << ::testing::PrintToString(lines);
    EXPECT_FALSE(session_.Connected());
    EXPECT_EQ(rowsIn(QStringLiteral("items")), 2);
    EXPECT_EQ(driver.dialogs().size(), 1u);
}

TEST_F(AutoExecutionTest, CancelledLogonRunsNothing)
{
    scriptPath_ = writeScript("CREATE TABLE items (id INTEGER);\n");
    const LogonDialogDriver driver({LogonAnswer::cancel()});

    run();

    EXPECT_THAT(log_.lines, ElementsAre("Executing script... ", "LogOn canceled.", "Done."));
    EXPECT_FALSE(session_.Connected());
    // Checked on the file itself, since rowsIn() would open the database and could create it.
    EXPECT_FALSE(QFile::exists(databasePath()));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(scriptPath_)));
}

// The driver gets no answers because the session is connected beforehand. The run logs off all the
// same, although it did not open the connection.
TEST_F(AutoExecutionTest, ConnectedSessionIsUsedWithoutTheDialogAndLoggedOff)
{
    scriptPath_ = writeScript("CREATE TABLE items (id INTEGER);\nINSERT INTO items VALUES (1);\nCOMMIT;\n");
    session_.setLogon(QString(), QString(), database());
    session_.LogOn();
    const LogonDialogDriver driver;

    run();

    EXPECT_TRUE(driver.dialogs().empty());
    EXPECT_EQ(log_.lines.front(), "Executing script... ");
    EXPECT_EQ(indexOf(log_.lines, "Oracle LoggedOn."), log_.lines.size());
    EXPECT_THAT(std::vector<std::string>(log_.lines.end() - 2, log_.lines.end()),
                ElementsAre("Oracle LoggedOff.", "Done."));
    EXPECT_FALSE(session_.Connected());
    EXPECT_EQ(rowsIn(QStringLiteral("items")), 1);
}

// Two answers are needed because the first run ends logged off. The table survives in the database
// file, so the second script's single insert gives a count of 1.
TEST_F(AutoExecutionTest, ScriptIsReadFromTheFileEachRunAndTheDialogShownEachTime)
{
    scriptPath_ = writeScript("CREATE TABLE items (id INTEGER);\nCOMMIT;\n");
    const LogonDialogDriver driver({logOn(), logOn()});
    run();
    writeScript("INSERT INTO items VALUES (7);\nCOMMIT;\n");
    log_.lines.clear();

    run();

    EXPECT_EQ(driver.dialogs().size(), 2u);
    EXPECT_NE(echoOf(log_.lines, "INSERT INTO items VALUES (7)"), log_.lines.size())
        << ::testing::PrintToString(log_.lines);
    EXPECT_EQ(echoOf(log_.lines, "CREATE TABLE items (id INTEGER)"), log_.lines.size()) << "Lines were not cleared";
    EXPECT_EQ(log_.lines.back(), "Done.");
    EXPECT_FALSE(session_.Connected());
    EXPECT_EQ(rowsIn(QStringLiteral("items")), 1);
}

TEST_F(AutoExecutionTest, UserIdArgumentSparesOnlyTheFirstDialog)
{
    // Nothing stands before the @, so user and password are empty and only the database is given.
    logon_.setCommandLine({QStringLiteral("zeltorav"), QStringLiteral("UserId=@") + database()});
    scriptPath_ = writeScript("SELECT 1;\n");
    const LogonDialogDriver driver({logOn()});

    run();
    EXPECT_TRUE(driver.dialogs().empty());
    run();

    EXPECT_EQ(driver.dialogs().size(), 1u);
    // The log is not cleared between the runs, so each count covers both.
    EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "Oracle LoggedOn."), 2);
    EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "Oracle LoggedOff."), 2);
}

// SQLite creates a missing file but not missing folders, so opening this database fails whatever
// is confirmed. The same answer is queued three times in case the dialog comes back after a
// failure; how many are used is not checked.
TEST_F(AutoExecutionTest, FailedLogonAfterConfirmingEscapesAndDetachesTheLog)
{
    scriptPath_ = writeScript("CREATE TABLE items (id INTEGER);\n");
    const QString bad = QStringLiteral("sqlite:") + folder_.filePath(QStringLiteral("no/such/folder/x.db"));
    const LogonDialogDriver driver({LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), bad),
                                    LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), bad),
                                    LogonAnswer::confirm(QStringLiteral("scott"), QStringLiteral("tiger"), bad)});

    try {
        run();
        FAIL() << "the logon error must escape";
    } catch (const std::runtime_error& error) {
        // The message may reach a log or the screen, so the password must not be in it.
        EXPECT_THAT(error.what(), Not(HasSubstr("tiger")));
    }

    EXPECT_THAT(log_.lines, ElementsAre("Executing script... "));
    // Executes the script object directly on a working connection: if it still wrote to log_, new
    // lines would show up there.
    script_.Lines = {"SELECT 1;"};
    session_.setLogon(QString(), QString(), database());
    session_.LogOn();
    script_.Execute();
    EXPECT_THAT(log_.lines, ElementsAre("Executing script... ")) << "the log is no longer the runner's output";
}

// Tries an empty path, a missing file and a folder. The stale command set beforehand would create
// its table if a failed read still led to execution.
TEST_F(AutoExecutionTest, UnreadableScriptFailsBeforeAnythingIsSent)
{
    session_.setLogon(QString(), QString(), database());
    session_.LogOn();
    script_.Lines = {"CREATE TABLE stale (id INTEGER);"};

    for (const std::string& path :
         {std::string(), folder_.filePath(QStringLiteral("missing.sql")).toStdString(), folder_.path().toStdString()}) {
        log_.lines.clear();
        scriptPath_ = path;
        const LogonDialogDriver driver;
        EXPECT_THROW(run(), std::runtime_error) << path;
        EXPECT_THAT(log_.lines, ElementsAre("Executing script... ")) << path;
        EXPECT_TRUE(driver.dialogs().empty());
        EXPECT_TRUE(session_.Connected()) << "left connected for the next run";
    }
    // -1 means that counting failed because the table does not exist; an empty table would give 0,
    // as for items below.
    EXPECT_EQ(rowsIn(QStringLiteral("stale")), -1) << "nothing was sent";

    scriptPath_ = writeScript("CREATE TABLE items (id INTEGER);\nCOMMIT;\n");
    log_.lines.clear();
    const LogonDialogDriver driver;
    run();
    EXPECT_TRUE(driver.dialogs().empty()) << "the next run reuses the connection";
    EXPECT_EQ(log_.lines.back(), "Done.");
    EXPECT_EQ(rowsIn(QStringLiteral("items")), 0);
}

}  // namespace
}  // namespace zeltorav::oracle
