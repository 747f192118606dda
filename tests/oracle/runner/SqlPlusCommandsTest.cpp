/*
 * Runs SQL*Plus command scripts against the scratch databases and checks the run's log, exit
 * status, failed-command count, spool files and committed rows. The fixture logs one session on
 * and fills table t through the script runner itself; a test then calls run(), which replaces the
 * log but keeps the session and its open transaction. Because of that, tests that loop over cases
 * have to undo their rows before the next case starts. Committed work is judged from a second
 * session, so uncommitted rows don't pass for committed ones. Where dialects differ, the
 * expectation branches on the parameter's kind, or the test is skipped.
 */
#include "oracle/runner/ScriptRunner.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/session/Session.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace zeltorav::oracle {
namespace {

using testsupport::everyScratchDatabase;
using testsupport::readFile;
using testsupport::ScratchDatabase;
using testsupport::writeFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Ends the last line with a newline too, so the result compares directly with the text of a spool
// file; no lines give an empty string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

// SQL*Plus's commands on every database the tests reach; t holds 'a', 'b' and 'c', committed.
class SqlPlusCommands : public ::testing::TestWithParam<ScratchDatabase>, protected testsupport::ScriptRunFixture {
protected:
    // The order matters: prepare() yields the database name that logOn needs, and the rows need
    // the session. The ASSERT stops a test whose table could not be set up, and prints the log to
    // show which command failed.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        database_ = GetParam().prepare();
        ScriptRunFixture::logOn(GetParam().username(), GetParam().password(), database_);
        run({"CREATE TABLE t (s VARCHAR(10));", "INSERT INTO t VALUES ('a');", "INSERT INTO t VALUES ('b');",
             "INSERT INTO t VALUES ('c');", "COMMIT;"});
        ASSERT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    }

    // True for Kind::Postgres alone. OdbcPostgres is not included, so there SET is still expected
    // to be the runner's own command.
    bool psql() const { return GetParam().kind == ScratchDatabase::Kind::Postgres; }

    // Logs a given session on to the fixture's database, for a second session or to bring back one
    // that a script logged off.
    void logOn(TOracleSession& session) const
    {
        session.setLogon(GetParam().username(), GetParam().password(), database_);
        session.LogOn();
    }

    // The logon string of the fixture's database, as CONNECT takes it.
    std::string logonString() const
    {
        // User u, password p and database d give "u/p@d"; with an empty user the slash is left out
        // as well and only "@d" remains.
        const std::string user = GetParam().username().toStdString();
        return (user.empty() ? "" : user + "/" + GetParam().password().toStdString()) + "@" + database_.toStdString();
    }

    // Clearing the log first means an expectation sees the lines of the latest run only. Rows and
    // the open transaction carry over from one run to the next.
    void run(std::vector<std::string> lines)
    {
        log.lines.clear();
        ScriptRunFixture::run(std::move(lines));
    }

    // The values of t in a session of their own, so that only committed work shows.
    std::vector<std::string> committedValues() const { return committedRows("SELECT s FROM t ORDER BY s"); }

    // Counts lines equal to the whole text, so "PROMPT ran on" matches the echoed command but not
    // its output "ran on".
    long lineCount(const std::string& line) const { return std::count(log.lines.begin(), log.lines.end(), line); }

    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }
    std::string fileText(const char* name) const { return readFile(folder_.filePath(name)).toStdString(); }

    // Holds the scripts and spool files of one test and is deleted together with the fixture.
    QTemporaryDir folder_;
    // Kept from SetUp so that later logons, CONNECT strings and expected messages all name the
    // same database.
    QString database_;
};

// The quoted alias keeps the heading a capital S on PostgreSQL too, which folds unquoted names to
// lower case. With echo and feedback on, the log shows the command, S, -, a, b, c and "3 rows
// selected."
const char* const selectAll = "SELECT s AS \"S\" FROM t ORDER BY s;";

TEST_P(SqlPlusCommands, SetOptionsChangeTheLogAsInSqlPlus)
{
    if (psql())
        GTEST_SKIP() << "every SET is the server's on PostgreSQL";
    // Each row is run as a script of its own and its whole log compared. Echo is on at the start,
    // so a SET ECHO OFF still shows itself and only the commands after it vanish from the log.
    const struct {
        const char* name;
        std::vector<std::string> script;
        // With PAGESIZE 4, a page after the first is a blank line, heading, rule and one row, so
        // the three rows take three pages. With LINESIZE 3, "S T" fills the line and column U
        // wraps below. With FEEDBACK 4, three rows selected or inserted go unreported, while an
        // empty result still says "no rows selected".
        std::vector<std::string> log;
    } cases[] = {
        {"EchoOff",
         {"SET ECHO OFF", selectAll, "PROMPT shown"},
         {"SET ECHO OFF", "S", "-", "a", "b", "c", "3 rows selected.", "shown"}},
        {"FeedbackOff",
         {"SET FEEDBACK OFF", selectAll, "INSERT INTO t VALUES ('d');"},
         {"SET FEEDBACK OFF", selectAll, "S", "-", "a", "b", "c", "INSERT INTO t VALUES ('d');"}},
        {"FeedbackFromFourRows",
         {"set feed 4 ECHO off", selectAll, "SELECT s FROM t WHERE s = 'x';", "INSERT INTO t SELECT s FROM t;"},
         {"set feed 4 ECHO off", "S", "-", "a", "b", "c", "no rows selected"}},
        {"HeadingOff",
         {"SET HEADING OFF", "SET ECHO OFF", selectAll},
         {"SET HEADING OFF", "SET ECHO OFF", "a", "b", "c", "3 rows selected."}},
        {"PagesOfOneRow",
         {"SET ECHO OFF", "SET PAGESIZE 4", selectAll},
         {"SET ECHO OFF", "S", "-", "a", "", "S", "-", "b", "", "S", "-", "c", "3 rows selected."}},
        {"PageSizeZero",
         {"SET ECHO OFF", "SET PAGES 0", selectAll},
         {"SET ECHO OFF", "a", "b", "c", "3 rows selected."}},
        {"LineSizeWrapsAtColumns",
         {"SET ECHO OFF", "SET LINESIZE 3", "SELECT s AS \"S\", s AS \"T\", s AS \"U\" FROM t WHERE s = 'a';"},
         {"SET ECHO OFF", "S T", "U", "- -", "-", "a a", "a", "1 row selected."}},
        {"ServerOutputChangesNothingWithoutDbmsOutput",
         {"SET SERVEROUTPUT ON SIZE 100000 FORMAT WRAPPED", "SET ECHO OFF", "SHOW SERVEROUTPUT",
          "CREATE VIEW v AS SELECT s FROM t;", "SHOW ERRORS", selectAll},
         {"SET SERVEROUTPUT ON SIZE 100000 FORMAT WRAPPED", "SET ECHO OFF", "serveroutput ON SIZE 100000",
          "View created.", "No errors.", "S", "-", "a", "b", "c", "3 rows selected."}},
        {"SqlBlankLines",
         {"SET SQLBL ON", "SHOW SQLBLANKLINES", "SELECT s AS \"S\"", "", "FROM t WHERE s = 'a';",
          "SET SQLBLANKLINES OFF", "SELECT s AS \"S\" FROM t", "WHERE s = 'b'", "", "/", "SHOW SQLBL"},
         {"SET SQLBL ON", "SHOW SQLBLANKLINES", "sqlblanklines ON", "SELECT s AS \"S\"", "", "FROM t WHERE s = 'a';",
          "S", "-", "a", "1 row selected.", "SET SQLBLANKLINES OFF", "SELECT s AS \"S\" FROM t", "WHERE s = 'b'", "S",
          "-", "b", "1 row selected.", "SHOW SQLBL", "sqlblanklines OFF"}},
        {"OtherOptionsAreAccepted",
         {"SET VERIFY OFF", "SET TRIMSPOOL ON LINESIZE 1", "set sqlblanklines on"},
         {"SET VERIFY OFF", "SET TRIMSPOOL ON LINESIZE 1", "set sqlblanklines on"}},
        {"WrongValues",
         {"SET FEEDBACK lots", "SET PAGESIZE -1", "SET ECHO"},
         {"SET FEEDBACK lots", "ERROR at line 1:", "SET FEEDBACK takes ON, OFF or a number of rows, not \"lots\".",
          "SET PAGESIZE -1", "ERROR at line 2:", "SET PAGESIZE takes a number from 0 to 50000, not \"-1\".", "SET ECHO",
          "ERROR at line 3:", "SET ECHO takes ON or OFF."}},
        {"Show",
         {"SHOW ECHO", "SET FEEDBACK 6", "SHO feedback", "SHOW LINESIZE", "SHOW ERRORS", "SHOW SPOOL", "SHOW RECSEP"},
         {"SHOW ECHO", "echo ON", "SET FEEDBACK 6", "SHO feedback", "FEEDBACK ON for 6 or more rows", "SHOW LINESIZE",
          "linesize unlimited", "SHOW ERRORS", "No errors.", "SHOW SPOOL", "spool OFF", "SHOW RECSEP",
          "ERROR at line 7:", "SHOW RECSEP is not supported."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.script);
        EXPECT_THAT(log.lines, ElementsAreArray(c.log));
        // Some cases insert into t. A run's end leaves that work uncommitted, so this rollback
        // gives the next case a, b and c again.
        run({"ROLLBACK;"});
    }
    // Each run starts from SQL*Plus's settings again.
    run({selectAll});
    EXPECT_THAT(log.lines, ElementsAre(selectAll, "S", "-", "a", "b", "c", "3 rows selected."));
}

TEST_P(SqlPlusCommands, WheneverSqlErrorEndsTheRunWithItsStatusAndTransactionEnd)
{
    // The rows pair a WHENEVER setting with what a failing INSERT must then cause. FAILURE is
    // status 1 and WARNING 2, a plain number is used as it is, and an EXIT with no word after it
    // commits.
    const struct {
        const char* whenever;
        // Empty when the script sets no status, which holds for CONTINUE and also for a bare EXIT,
        // although that one does end the run.
        std::optional<int> status;
        bool ranOn;
        // What another session sees right after the run. Plain CONTINUE neither commits nor rolls
        // back, so x is missing here only because it is still uncommitted.
        std::vector<std::string> committed;
    } cases[] = {
        {"WHENEVER SQLERROR EXIT FAILURE ROLLBACK", 1, false, {"a", "b", "c"}},
        {"WHENEVER SQLERROR EXIT 7", 7, false, {"a", "b", "c", "x"}},
        {"whenever sqlerror exit warning commit;", 2, false, {"a", "b", "c", "x"}},
        {"WHENEVER SQLERROR EXIT", std::nullopt, false, {"a", "b", "c", "x"}},
        {"WHENEVER SQLERROR CONTINUE COMMIT", std::nullopt, true, {"a", "b", "c", "x"}},
        {"WHENEVER SQLERROR CONTINUE ROLLBACK", std::nullopt, true, {"a", "b", "c"}},
        {"WHENEVER SQLERROR CONTINUE", std::nullopt, true, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whenever);
        // The malformed SPOOL comes before the INSERT on purpose: if it counted as an SQL error,
        // an EXIT case would stop there and x would never be inserted.
        run({c.whenever, "SPOOL a b c", "INSERT INTO t VALUES ('x');", "INSERT INTO nowhere VALUES (1);",
             "PROMPT ran on"});
        EXPECT_EQ(script.exitStatus(), c.status);
        EXPECT_EQ(script.failedCommands(), 2) << "a failed SPOOL is no SQL error";
        EXPECT_EQ(lineCount("PROMPT ran on"), c.ranOn ? 1 : 0) << ::testing::PrintToString(log.lines);
        EXPECT_THAT(committedValues(), ElementsAreArray(c.committed));
        // The rollback ends whatever CONTINUE left open, then the DELETE removes an x that was
        // committed. Without both, the next case would find extra rows.
        run({"ROLLBACK;", "DELETE FROM t WHERE s = 'x';", "COMMIT;"});
    }
}

// EXIT's COMMIT and ROLLBACK are taken in their short forms too, on every dialect, psql's among them.
TEST_P(SqlPlusCommands, ExitCommitsOrRollsBackAsItsShortWordsSay)
{
    const struct {
        const char* exit;
        std::vector<std::string> committed;
    } cases[] = {
        {"EXIT ROLL", {"a", "b", "c"}},
        {"EXIT COMM", {"a", "b", "c", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit);
        // The row is still uncommitted when EXIT is reached, so the word after EXIT alone decides
        // whether it stays.
        run({"INSERT INTO t VALUES ('x');", c.exit});
        // What the EXIT left open would be committed here.
        run({"COMMIT;"});
        EXPECT_THAT(committedValues(), ElementsAreArray(c.committed));
        run({"DELETE FROM t WHERE s = 'x';", "COMMIT;"});
    }
}

TEST_P(SqlPlusCommands, WheneverOsErrorReactsToFilesThatCannotBeOpened)
{
    // Both conditions are set with different numbers, so status 4 rather than 5 proves that a
    // script file that can't be opened counts as an operating system error.
    run({"WHENEVER OSERROR EXIT 4", "WHENEVER SQLERROR EXIT 5", "INSERT INTO t VALUES ('x');", "@@" + path("missing"),
         "PROMPT ran on"});
    EXPECT_EQ(script.exitStatus(), 4);
    EXPECT_THAT(log.lines, Not(Contains("PROMPT ran on")));
    EXPECT_THAT(committedValues(), ElementsAre("a", "b", "c", "x")) << "EXIT commits by default";
    run({"DELETE FROM t WHERE s = 'x';", "COMMIT;"});

    // Here the folder is missing, so the failure already shows at SPOOL itself, before anything is
    // written.
    run({"WHENEVER OSERROR EXIT FAILURE", "SPOOL " + path("no/such/folder/out.log"), "PROMPT ran on"});
    EXPECT_EQ(script.exitStatus(), 1);
    EXPECT_THAT(joined(log.lines), HasSubstr("Cannot open the spool file " + path("no/such/folder/out.log")
                                             + ": No such file or directory"));
    EXPECT_THAT(log.lines, Not(Contains("PROMPT ran on")));

    // A device that takes nothing: the failure shows when the spool file is written out.
    ASSERT_EQ(symlink("/dev/full", path("full.log").c_str()), 0);
    // Opening the link succeeds and the PROMPT is accepted; the write error surfaces at SPOOL OFF,
    // which then ends the run with status 6 before the last PROMPT.
    run({"WHENEVER OSERROR EXIT 6", "SPOOL " + path("full.log"), "PROMPT lost", "SPOOL OFF", "PROMPT ran on"});
    EXPECT_EQ(script.exitStatus(), 6);
    EXPECT_THAT(log.lines, Contains("Cannot write the spool file " + path("full.log") + ": No space left on device"));
    EXPECT_THAT(log.lines, Not(Contains("PROMPT ran on")));

    // Three malformed settings: a word CONTINUE does not know, an exit status that is no number or
    // known word, and an unknown condition. They fail as commands but set no status, and the 6 of
    // the run before does not linger.
    run({"WHENEVER SQLERROR CONTINUE STOP", "WHENEVER OSERROR EXIT SOON", "WHENEVER ERROR EXIT"});
    EXPECT_EQ(script.failedCommands(), 3) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(script.exitStatus(), std::nullopt);
}

TEST_P(SqlPlusCommands, SpoolCopiesTheLogFromThenOnMasked)
{
    // Registered before the run, so the text must come out as ******** in the log and in the spool
    // file alike.
    session.addMaskedPasswords({QStringLiteral("Tiger-Secret")});
    // On PostgreSQL every SET is the server's: there is no TERMOUT to turn off.
    const std::vector<std::string> termOut = {"SET TERMOUT OFF", "PROMPT only in the file", "SET TERMOUT ON"};
    // The file name has no extension, so the spool goes to install.lst. The bare SPOOL reports the
    // current file, and that report is the file's first line.
    std::vector<std::string> lines = {"PROMPT before", "SPOOL " + path("install"), "SPOOL",
                                      "PROMPT logging Tiger-Secret", selectAll};
    if (!psql())
        lines.insert(lines.end(), termOut.begin(), termOut.end());
    lines.insert(lines.end(), {"SPOOL OFF", "PROMPT after"});
    run(lines);
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    // The expected lines are split in two: echoed holds commands, which belong in the log only,
    // and shown holds output, which belongs in both the log and the file.
    const std::vector<std::string> echoed = {"SPOOL", "PROMPT logging ********", selectAll};
    const std::vector<std::string> shown = {
        "Spooling to " + path("install.lst") + ".", "logging ********", "S", "-", "a", "b", "c", "3 rows selected."};
    // Interleaves both lists in the order of the run. The query's output starts at shown[2], after
    // the spool report and the prompt's text.
    std::vector<std::string> expectedLog = {
        "PROMPT before", "before", "SPOOL " + path("install"), echoed[0], shown[0], echoed[1], shown[1], echoed[2]};
    expectedLog.insert(expectedLog.end(), shown.begin() + 2, shown.end());
    // Only the SET that turns TERMOUT off reaches the log. The PROMPT and the SET that turns it on
    // again run while the terminal is still off.
    if (!psql())
        expectedLog.emplace_back("SET TERMOUT OFF");
    expectedLog.insert(expectedLog.end(), {"SPOOL OFF", "PROMPT after", "after"});
    EXPECT_THAT(log.lines, ElementsAreArray(expectedLog));
    // As in SQL*Plus, the commands are echoed into the file only after SET ECHO ON.
    std::vector<std::string> file = shown;
    // Output hidden from the log by TERMOUT still goes to the spool file.
    if (!psql())
        file.emplace_back("only in the file");
    EXPECT_EQ(fileText("install.lst"), joined(file));
    if (!psql()) {
        // Once echo is asked for, the file takes commands as well as output. SET ECHO OFF is
        // echoed before it takes effect, so of "PROMPT bare" only "bare" follows.
        run({"SET ECHO ON", "SPOOL " + path("echo.lst"), "PROMPT shown", "SET ECHO OFF", "PROMPT bare", "SPOOL OFF"});
        EXPECT_EQ(fileText("echo.lst"), "PROMPT shown\nshown\nSET ECHO OFF\nbare\n");
    }

    // APPEND goes on after what is there, CREATE never writes over a file, REPLACE does.
    run({"SPOOL " + path("install.lst") + " APPEND", "PROMPT more", "SPOOL OFF"});
    EXPECT_EQ(fileText("install.lst"), joined(file) + "more\n");
    // Three commands must fail: CRE on the existing file, SPOOL OUT, and SPOOL with too many
    // words. The quotes let a file name contain a blank, and the SPO that opens the next file ends
    // the one before it.
    run({"SPOOL " + path("install.lst") + " CRE", "SPOOL \"" + path("new file.log") + "\" create", "PROMPT new",
         "SPO " + path("install.lst") + " REPLACE", "PROMPT replaced", "SPOOL OUT", "SPOOL a b c"});
    EXPECT_EQ(script.failedCommands(), 3) << ::testing::PrintToString(log.lines);
    EXPECT_THAT(log.lines,
                Contains("Cannot spool to " + path("install.lst")
                         + ": the file exists already; SPOOL ... REPLACE or APPEND writes over or after it."));
    EXPECT_EQ(fileText("new file.log"), "new\n");
    // The run's end closes the spool file.
    EXPECT_EQ(fileText("install.lst"),
              "replaced\nERROR at line 6:\nSPOOL OUT is not supported: nothing is printed "
              "here.\nERROR at line 7:\nSPOOL takes a file name, then CREATE, REPLACE or APPEND.\n");
}

TEST_P(SqlPlusCommands, ConnectAndDisconnect)
{
    // Finding x after the CONN proves that DISCONNECT committed it, since it was inserted before
    // the logoff. In between, SQL and DESCRIBE are refused without ending the run, and a second
    // disconnect fails because no session is left.
    run({"INSERT INTO t VALUES ('x');", "DISCONNECT", selectAll, "DESCRIBE t", "CONN " + logonString(),
         "SELECT s AS \"S\" FROM t WHERE s = 'x';", "DELETE FROM t WHERE s = 'x';", "disc", "disconnect"});
    // A logon without a password has nothing to hide and is echoed unchanged; otherwise only the
    // password part is replaced.
    const std::string masked = GetParam().password().isEmpty()
                                   ? logonString()
                                   : GetParam().username().toStdString() + "/********@" + database_.toStdString();
    EXPECT_THAT(log.lines, ElementsAreArray(std::vector<std::string>{
                               "INSERT INTO t VALUES ('x');",
                               "1 row created.",
                               "DISCONNECT",
                               "Disconnected.",
                               selectAll,
                               "ERROR at line 3:",
                               "Not connected: the script logged off; a CONNECT logs it on again.",
                               "DESCRIBE t",
                               "ERROR at line 4:",
                               "Not connected: the script logged off; a CONNECT logs it on again.",
                               "CONN " + masked,
                               "Connected.",
                               "SELECT s AS \"S\" FROM t WHERE s = 'x';",
                               "S",
                               "-",
                               "x",
                               "1 row selected.",
                               "DELETE FROM t WHERE s = 'x';",
                               "1 row deleted.",
                               "disc",
                               "Disconnected.",
                               "disconnect",
                               "ERROR at line 9:",
                               "Not connected: the script logged off; a CONNECT logs it on again."}));
    EXPECT_THAT(committedValues(), ElementsAre("a", "b", "c")) << "DISCONNECT commits, as in SQL*Plus";
    EXPECT_FALSE(session.Connected());
}

// A CONNECT the runner refuses leaves the old session as a failed one does: nothing after it may run as the
// user before it.
TEST_P(SqlPlusCommands, ARefusedConnectLogsOff)
{
    // Three forms refused by the runner itself: no logon at all, a user without a password, and an
    // administrative role.
    const struct {
        std::string connect;
        std::string refusal;
    } cases[] = {
        {"CONNECT", "CONNECT needs a logon, user/password[@database]: a script is never asked for one."},
        {"CONNECT scott@" + database_.toStdString(),
         "CONNECT scott names no password, and a script is never asked for one: write user/password."},
        {"CONNECT / AS SYSDBA",
         "CONNECT ... AS a role is not supported: the session never logs on with an administrative role."},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.connect);
        // The case before left the session logged off. In the first round the fixture's session is
        // still connected and is used as it is.
        if (!session.Connected())
            logOn(session);
        // Three commands fail: the CONNECT, the SELECT and the DELETE. WHENEVER is set only after
        // the first two, so the DELETE is what ends the run with 7. Had the old session stayed on,
        // the DELETE would have emptied t.
        run({"INSERT INTO t VALUES ('y');", refused.connect, selectAll, "WHENEVER SQLERROR EXIT 7", "DELETE FROM t;",
             "PROMPT not reached"});
        EXPECT_THAT(log.lines, Contains(refused.refusal));
        EXPECT_EQ(lineCount("Not connected: the script logged off; a CONNECT logs it on again."), 2)
            << ::testing::PrintToString(log.lines);
        EXPECT_EQ(script.failedCommands(), 3);
        EXPECT_EQ(script.exitStatus(), 7) << "WHENEVER SQLERROR reacts to a command refused for want of a session";
        EXPECT_THAT(log.lines, Not(Contains("not reached")));
        EXPECT_FALSE(session.Connected());
    }
    // One y from each of the three cases, which also shows that no DELETE ran.
    EXPECT_THAT(committedValues(), ElementsAre("a", "b", "c", "y", "y", "y"))
        << "the work before a CONNECT is committed, as SQL*Plus does";
}

TEST_P(SqlPlusCommands, AFailedConnectLeavesTheSessionLoggedOffAndItsPasswordUnshown)
{
    if (!GetParam().postgres())
        GTEST_SKIP() << "SQLite takes any password";
    // The second command checks that the script does not fall back to the session it had before
    // the failed logon.
    run({"CONNECT " + GetParam().username().toStdString() + "/Wrong-Secret-1", selectAll});
    EXPECT_EQ(script.failedCommands(), 2) << ::testing::PrintToString(log.lines);
    EXPECT_THAT(log.lines, Contains("Not connected: the script logged off; a CONNECT logs it on again."));
    for (const std::string& line : log.lines)
        EXPECT_THAT(line, Not(HasSubstr("Wrong-Secret-1")));
    // The first line is the echoed CONNECT itself, so the password is masked there even though the
    // logon was never accepted.
    EXPECT_THAT(log.lines.front(), HasSubstr("/********"));
}

TEST_P(SqlPlusCommands, DescribeListsTheColumnsFromTheCatalogue)
{
    // The default schema of each system. The table is then described as D though it was created as
    // d, so the lookup must ignore case.
    const std::string schema = GetParam().postgres() ? "public" : "main";
    run({"CREATE TABLE d (id INTEGER NOT NULL, name VARCHAR(20), price DECIMAL(8,2));", "DESC " + schema + ".D",
         "describe nosuch;"});
    std::vector<std::string> types;
    // The types are the ones the database or driver reports: SQLite keeps the declared text, while
    // PostgreSQL's own names differ between the direct connection and ODBC.
    switch (GetParam().kind) {
    case ScratchDatabase::Kind::Sqlite:
    case ScratchDatabase::Kind::OdbcSqlite: types = {"INTEGER", "VARCHAR(20)", "DECIMAL(8,2)"}; break;
    case ScratchDatabase::Kind::Postgres: types = {"integer", "character varying(20)", "numeric(8,2)"}; break;
    case ScratchDatabase::Kind::OdbcPostgres: types = {"int4", "varchar(20)", "numeric(8,2)"}; break;
    }
    // The rule under Type is as wide as the longest type but at least 4, the length of the
    // heading. For PostgreSQL, "character varying(20)" makes it 21.
    const std::size_t typeWidth =
        std::max<std::size_t>(4, std::max({types[0].size(), types[1].size(), types[2].size()}));
    EXPECT_THAT(log.lines,
                ElementsAreArray(std::vector<std::string>{
                    "CREATE TABLE d (id INTEGER NOT NULL, name VARCHAR(20), price DECIMAL(8,2));", "Table created.",
                    "DESC " + schema + ".D", " Name  Null?    Type", " ----- -------- " + std::string(typeWidth, '-'),
                    " id    NOT NULL " + types[0], " name           " + types[1], " price          " + types[2],
                    "describe nosuch;", "ERROR at line 3:", "There is no table or view nosuch to describe."}));
}

// Install scripts name the logon by SQL*Plus's own variables; the database without its password.
TEST_P(SqlPlusCommands, TheLogonsVariablesNameTheUserTheDatabaseAndTheDay)
{
    // No role is used at logon, so _PRIVILEGE must expand to nothing and leave an empty pair of
    // brackets.
    run({"PROMPT [&_USER] [&_CONNECT_IDENTIFIER] [&_PRIVILEGE]", "PROMPT &_DATE"});
    const std::string database = databaseWithoutPassword(database_).trimmed().toStdString();
    // The C locale gives English month names whatever the machine's language; upper-cased, the day
    // reads like 05-MAR-24.
    const std::string today =
        QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")).toUpper().toStdString();
    EXPECT_THAT(log.lines, Contains("[" + GetParam().username().toStdString() + "] [" + database + "] []"));
    EXPECT_THAT(log.lines, Contains(today));
    if (!GetParam().password().isEmpty()) {
        EXPECT_THAT(joined(log.lines), Not(HasSubstr(GetParam().password().toStdString())));
    }
}

// Only Oracle runs the PL/SQL block EXECUTE makes: elsewhere BEGIN ... END; would be other statements, and
// through psqlODBC a transaction's end that takes the script's work with it.
TEST_P(SqlPlusCommands, ExecuteRunsOnlyWhereTheDatabaseHasPlSql)
{
    // The status tells who refused the command: 9 means the database raised an SQL error, while a
    // refusal by the runner lets the script go on.
    run({"WHENEVER SQLERROR EXIT 9", "EXEC no_such_procedure(1);", "PROMPT ran on"});
    EXPECT_EQ(script.failedCommands(), 1) << ::testing::PrintToString(log.lines);
    switch (GetParam().kind) {
    case ScratchDatabase::Kind::Postgres:
        // EXEC is no word of PostgreSQL's: the server refuses it as SQL.
        EXPECT_THAT(joined(log.lines), HasSubstr("syntax error at or near \"EXEC\""));
        EXPECT_EQ(script.exitStatus(), 9);
        break;
    // OdbcPostgres belongs with the SQLite kinds here: the runner turns EXEC down itself and sends
    // nothing to the server.
    case ScratchDatabase::Kind::Sqlite:
    case ScratchDatabase::Kind::OdbcSqlite:
    case ScratchDatabase::Kind::OdbcPostgres:
        EXPECT_THAT(log.lines, Contains("EXECUTE is not supported on this database: it runs a PL/SQL call, and "
                                        "only Oracle has PL/SQL."));
        EXPECT_THAT(log.lines, Contains("PROMPT ran on")) << "no SQL error";
        break;
    }
}

TEST_P(SqlPlusCommands, BindVariablesAreBoundWhereACommandNamesThem)
{
    // Names ignore case, so :s and :S are both 'b' and the query returns b and c. Inside quotes,
    // ':s' is plain text and stays as written. EXIT :n takes the variable's value 2 as the status,
    // and the PROMPT after it must leave no trace in the log.
    run({"VARIABLE n NUMBER = 2", "VAR s VARCHAR2(10) = 'b'", "VARIABLE", "variable S",
         "SELECT s AS \"S\" FROM t WHERE s > :s OR s = :S ORDER BY s;", "SELECT ':s' AS \"Q\" FROM t WHERE s = 'a';",
         "PRINT n s", "PRINT :nosuch", "VARIABLE c REFCURSOR", "VARIABLE v VARCHAR2", "EXIT :n", "PROMPT not run"});
    EXPECT_THAT(log.lines, ElementsAreArray(std::vector<std::string>{
                               "VARIABLE n NUMBER = 2",
                               "VAR s VARCHAR2(10) = 'b'",
                               "VARIABLE",
                               "variable   n",
                               "datatype   NUMBER",
                               "",
                               "variable   s",
                               "datatype   VARCHAR2(10)",
                               "variable S",
                               "variable   s",
                               "datatype   VARCHAR2(10)",
                               "SELECT s AS \"S\" FROM t WHERE s > :s OR s = :S ORDER BY s;",
                               "S",
                               "-",
                               "b",
                               "c",
                               "2 rows selected.",
                               "SELECT ':s' AS \"Q\" FROM t WHERE s = 'a';",
                               "Q",
                               "--",
                               ":s",
                               "1 row selected.",
                               "PRINT n s",
                               "N",
                               "-",
                               "2",
                               "",
                               "S",
                               "-",
                               "b",
                               "PRINT :nosuch",
                               "ERROR at line 8:",
                               "There is no bind variable nosuch.",
                               "VARIABLE c REFCURSOR",
                               "ERROR at line 9:",
                               "VARIABLE c REFCURSOR: the types here are NUMBER, BINARY_FLOAT, "
                               "BINARY_DOUBLE, CHAR, NCHAR, VARCHAR2, NVARCHAR2, CLOB and NCLOB.",
                               "VARIABLE v VARCHAR2",
                               "ERROR at line 10:",
                               "VARIABLE v VARCHAR2 needs a length: VARCHAR2(n).",
                               "EXIT :n"}));
    EXPECT_EQ(script.exitStatus(), 2);
}

// In the shape of the install scripts of public Oracle projects: a main script that stops on the first
// error, spools its log, logs on again and runs its parts.
TEST_P(SqlPlusCommands, AnInstallScriptRunsEndToEnd)
{
    // Called as @@tables, without the extension, so the runner has to add .sql and look in the
    // main script's folder.
    writeFile(folder_.filePath("tables.sql"),
              "PROMPT Creating the tables\nCREATE TABLE emp (id INTEGER NOT NULL, name VARCHAR(20));\n"
              "DESC emp\nSHOW ERRORS\n");
    writeFile(folder_.filePath("data.sql"), "INSERT INTO emp VALUES (1, 'King');\nINSERT INTO nowhere VALUES (2);\n");
    // Comes after the failing part, so nothing of it may run.
    writeFile(folder_.filePath("later.sql"), "INSERT INTO emp VALUES (3, 'Blake');\n");
    // The COMMIT between tables and data is what keeps emp in place when the later failure rolls
    // back; the final count relies on that table existing.
    writeFile(folder_.filePath("install.sql"),
              // On PostgreSQL a SET is the server's, and would take the lines after it up to a ';'.
              QByteArray::fromStdString((psql() ? std::string() : "SET ECHO OFF\nSET FEEDBACK OFF\n") + "SPOOL "
                                        + path("install.log")
                                        + "\nWHENEVER SQLERROR EXIT FAILURE ROLLBACK\nWHENEVER OSERROR EXIT 9\n"
                                          "CONNECT "
                                        + logonString() + "\n@@tables\nCOMMIT;\n@@data.sql\n@@later\nSPOOL OFF\n"));
    script.loadLinesFromFile(path("install.sql"));
    // This test calls Execute() directly instead of run(), so the lines of the fixture's setup
    // have to be cleared by hand.
    log.lines.clear();
    script.Execute();
    // Status 1 comes from the SQLERROR setting; a part that could not be opened would have given
    // 9.
    EXPECT_EQ(script.exitStatus(), 1) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(script.failedCommands(), 1);
    // SPOOL OFF is never reached, so the text is complete only because the end of the run closes
    // the file.
    const std::string spooled = fileText("install.log");
    // The name column is four wide here, as long as "name", which gives three blanks between id
    // and NOT NULL.
    for (const std::string& line :
         {std::string("Connected."), std::string("Creating the tables"), std::string(" id   NOT NULL "),
          std::string("No errors."), "ERROR at line 2 of " + path("data.sql") + ":"})
        EXPECT_THAT(spooled, HasSubstr(line)) << spooled;
    EXPECT_THAT(spooled, Not(HasSubstr("Blake")));
    EXPECT_THAT(spooled, Not(HasSubstr("CREATE TABLE"))) << "without SET ECHO ON no command is echoed into it";
    if (!GetParam().password().isEmpty()) {
        EXPECT_THAT(spooled, Not(HasSubstr(GetParam().password().toStdString())));
    }
    // A session of its own sees only committed work. King's row must be gone, while the query
    // itself succeeds only if the committed table is still there.
    TOracleSession other;
    logOn(other);
    const std::string count = "SELECT count(*) FROM emp";
    QSqlQuery rows = other.execute(count, sqlKindOf(count, other.dialect()));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 0) << "the failure rolled the data back";
}

// Runs the whole suite once for each database in the list. GoogleTest needs the names returned
// here to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, SqlPlusCommands, ::testing::ValuesIn(everyScratchDatabase("sqlplus")),
                         [](const ::testing::TestParamInfo<ScratchDatabase>& info) { return info.param.name(); });

}  // namespace
}  // namespace zeltorav::oracle
