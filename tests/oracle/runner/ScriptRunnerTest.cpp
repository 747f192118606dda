/*
 * Runs whole scripts through the script runner on SQLite, an ODBC source, PostgreSQL and the list
 * of scratch databases, and checks the log, the count of failed commands and the tables left
 * behind. Each fixture logs its session on and passes a file or lines to the runner, whose output
 * a recording log keeps as lines with their kinds. The tests then search or compare those lines,
 * mostly by position: a command's own text comes first and its result or error follows. What was
 * committed is told from what was merely done by logging off and on again, or by reading from a
 * second session.
 */
#include "common/RunLog.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zeltorav::oracle {
namespace {

using testsupport::everyScratchDatabase;
using testsupport::logOnAsPostgresSuperuser;
using testsupport::PostgresServer;
using testsupport::postgresDatabase;
using testsupport::ScratchDatabase;
using testsupport::writeFile;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::Pair;
using ::testing::StartsWith;

// The index of the first line that contains text, or -1.
std::ptrdiff_t lineWith(const std::vector<std::string>& lines, const std::string& text)
{
    // The result is signed so that -1 sorts below every index, which lets tests compare positions
    // directly. A text that occurs twice is found at its first place.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return std::ptrdiff_t(i);
    return -1;
}

// The database is a file in the test's own folder, not in memory, so that committed rows outlast
// LogOff() and can be counted after the next LogOn().
class SqliteScriptTest : public ::testing::Test, protected testsupport::ScriptRunFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The folder is checked first because the database file is made inside it.
        logOnToSqlite(folder_.filePath("run.db"));
    }

    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }

    // Writes the script into the folder, loads it into the runner and runs it.
    void run(const char* name, const QByteArray& text)
    {
        // The runner gets the full path, which is why the error lines expected in these tests name
        // path(...) and not the bare file name.
        writeFile(folder_.filePath(name), text);
        runFile(path(name));
    }

    // Counts through the script's own session, so uncommitted rows are included; log off and on
    // first to count what was committed. The -1 means the query gave no row.
    int count(const std::string& table)
    {
        const std::string sql = "SELECT count(*) FROM " + table;
        QSqlQuery query = session.execute(sql, sqlKindOf(sql, Dialect::Sqlite));
        return query.next() ? query.value(0).toInt() : -1;
    }

    QTemporaryDir folder_;
};

TEST_F(SqliteScriptTest, WritesTheFiveKindsOfOutput)
{
    // The lines end in CR LF, and none of the CRs may show in the log. The first price is
    // overwritten by the UPDATE, so both rows show 1.5.
    run("five.sql",
        "REM the five kinds of output\r\n"
        "PROMPT Making the table\r\n"
        "CREATE TABLE item (id INTEGER, name TEXT, price REAL);\r\n"
        "INSERT INTO item VALUES (1, 'bolt   ', 0.25);\r\n"
        "INSERT INTO item VALUES (12, 'washer', NULL);\r\n"
        "UPDATE item\r\n"
        "   SET price = 1.5;\r\n"
        "SELECT id, name, price\r\n"
        "  FROM item ORDER BY id;\r\n"
        "INSERT INTO nowhere VALUES (1);\r\n"
        "DELETE FROM item WHERE id > 100;\r\n"
        "SELECT * FROM item WHERE id < 0;\r\n"
        "SET ECHO ON\r\n"
        "COMMIT;\r\n");
    // The whole log is compared, so one line too many fails the test as well. The name column is
    // six wide for washer: the blanks after bolt were trimmed, or it would be seven. Numbers stand
    // to the right, as in " 1". The INSERT into nowhere starts on the file's tenth line, counting
    // both lines of the UPDATE and of the SELECT.
    EXPECT_THAT(log.lines,
                ElementsAre("REM the five kinds of output", "PROMPT Making the table", "Making the table",
                            "CREATE TABLE item (id INTEGER, name TEXT, price REAL);", "Table created.",
                            "INSERT INTO item VALUES (1, 'bolt   ', 0.25);", "1 row created.",
                            "INSERT INTO item VALUES (12, 'washer', NULL);", "1 row created.", "UPDATE item",
                            "   SET price = 1.5;", "2 rows updated.", "SELECT id, name, price",
                            "  FROM item ORDER BY id;", "id name   price", "-- ------ -----", " 1 bolt     1.5",
                            "12 washer   1.5", "2 rows selected.", "INSERT INTO nowhere VALUES (1);",
                            "ERROR at line 10 of " + path("five.sql") + ":", "no such table: nowhere",
                            "DELETE FROM item WHERE id > 100;", "0 rows deleted.", "SELECT * FROM item WHERE id < 0;",
                            "no rows selected", "SET ECHO ON", "COMMIT;", "Commit complete."));
    EXPECT_EQ(script.failedCommands(), 1);
    // What the script shows, and the failed command's report, are told apart from the runner's account.
    std::vector<std::pair<std::string, LineKind>> notTheRunnersAccount;
    // The log keeps kinds and lines side by side, so one index serves both.
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        if (log.kinds[i] != LineKind::Report)
            notTheRunnersAccount.emplace_back(log.lines[i], log.kinds[i]);
    }
    EXPECT_THAT(notTheRunnersAccount,
                ElementsAre(Pair("Making the table", LineKind::Output),
                            Pair("ERROR at line 10 of " + path("five.sql") + ":", LineKind::Error),
                            Pair("no such table: nowhere", LineKind::ErrorDetail)));
}

TEST_F(SqliteScriptTest, FeedbackCountsComeFromDmlOnly)
{
    // QSQLITE keeps the count of the last DML after DDL; a table made after an insert of 3 rows is no "3".
    run("counts.sql",
        "CREATE TABLE a (x INTEGER);\n"
        "INSERT INTO a VALUES (1), (2), (3);\n"
        "CREATE TABLE b (y INTEGER);\n"
        "CREATE INDEX a_x ON a (x);\n"
        "DROP TABLE b;\n");
    // Without care the second CREATE TABLE, the index and the DROP would each report the 3 rows of
    // the INSERT before them.
    EXPECT_THAT(log.lines,
                ElementsAre("CREATE TABLE a (x INTEGER);", "Table created.", "INSERT INTO a VALUES (1), (2), (3);",
                            "3 rows created.", "CREATE TABLE b (y INTEGER);", "Table created.",
                            "CREATE INDEX a_x ON a (x);", "Index created.", "DROP TABLE b;", "Table dropped."));
}

TEST_F(SqliteScriptTest, AQueryThatFailsAfterSomeRowsIsAFailedCommand)
{
    // The third row asks for abs() of the smallest 64-bit integer, whose positive counterpart does
    // not fit, so SQLite raises an error in the middle of the result.
    run("midway.sql",
        "SELECT CASE WHEN column1 = 3 THEN abs(-9223372036854775807 - 1) ELSE column1 END AS v\n"
        "  FROM (VALUES (1), (2), (3), (4));\n"
        "SELECT 5 AS w;\n");
    // Rows are written as they are fetched: the heading, 1 and 2 are in the log before the error,
    // and no count of rows follows them. The next SELECT runs as usual.
    EXPECT_THAT(log.lines,
                ElementsAre("SELECT CASE WHEN column1 = 3 THEN abs(-9223372036854775807 - 1) ELSE column1 END AS v",
                            "  FROM (VALUES (1), (2), (3), (4));", "v", "-", "1", "2",
                            "ERROR at line 1 of " + path("midway.sql") + ":", "integer overflow", "SELECT 5 AS w;", "w",
                            "-", "5", "1 row selected."));
    EXPECT_EQ(script.failedCommands(), 1);
}

TEST_F(SqliteScriptTest, TriggerBodyIsOneCommand)
{
    // The ";" inside the body does not end the command; cut there, the trigger would be incomplete
    // and END would be sent alone, giving failures.
    run("trigger.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "CREATE TABLE audit (x INTEGER);\n"
        "CREATE TRIGGER t_audit AFTER INSERT ON t\n"
        "BEGIN\n"
        "  INSERT INTO audit VALUES (new.x);\n"
        "END;\n"
        "INSERT INTO t VALUES (7);\n");
    EXPECT_EQ(script.failedCommands(), 0);
    EXPECT_THAT(log.lines, Contains("Trigger created."));
    // The row in audit was written by the trigger, so it was created whole.
    EXPECT_EQ(count("audit"), 1);
}

TEST_F(SqliteScriptTest, TrimStringFieldsDecidesAboutTrailingBlanks)
{
    // The bar marks where the trailing blanks begin, and the column n after it keeps them from
    // being the end of the line.
    const struct {
        bool trim;
        const char* row;
    } cases[] = {{true, "x|"}, {false, "x|  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trim);
        // The cases share one log, and the row is looked up by its position from the start.
        log.lines.clear();
        session.TrimStringFields = c.trim;
        script.Lines = {"SELECT 'x|  ' AS v, 1 AS n;"};
        script.Execute();
        // The statement, the heading and the rule come before the row, so it is the fourth line,
        // at index 3.
        ASSERT_GE(log.lines.size(), 4u);
        EXPECT_THAT(log.lines[3], StartsWith(c.row));
    }
}

TEST_F(SqliteScriptTest, CrLfInsideACommandIsSentAsLf)
{
    // The first line of the INSERT ends in a CR inside the string, as when a file with CR LF is
    // split at LF. The value stored must have the bare line end between a and b.
    script.Lines = {"CREATE TABLE t (v TEXT);", "INSERT INTO t VALUES ('a\r", "b');"};
    script.Execute();
    const std::string sql = "SELECT v FROM t";
    QSqlQuery query = session.execute(sql, sqlKindOf(sql, Dialect::Sqlite));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("a\nb"));
}

TEST_F(SqliteScriptTest, IncludedFilesRunInPlace)
{
    // The name deeper has no extension, so .sql is added, and it is looked up in sub because
    // inner.sql lies there.
    writeFile(folder_.filePath("sub/inner.sql"), "INSERT INTO t VALUES (2);\n@@deeper\n");
    writeFile(folder_.filePath("sub/deeper.sql"), "INSERT INTO t VALUES (3);\n");
    writeFile(folder_.filePath("started.sql"), "INSERT INTO t VALUES (4);\n");
    // @ and START names are taken from the working directory, @@ names from the calling script's folder.
    const QString oldDirectory = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back after the run;
    // otherwise later tests would start in a folder that is deleted.
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    run("sub/main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "INSERT INTO t VALUES (1);\n"
        "@@inner.sql\n"
        "start started\n"
        "@ sub/deeper\n");
    QDir::setCurrent(oldDirectory);
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    // The rows are 1 from main, 2 from inner, 3 from deeper, 4 from started, and 3 once more from
    // the last include.
    EXPECT_EQ(count("t"), 5);
    const std::vector<std::string> order = {
        "INSERT INTO t VALUES (1);", "@@inner.sql",   "INSERT INTO t VALUES (2);", "@@deeper",
        "INSERT INTO t VALUES (3);", "start started", "INSERT INTO t VALUES (4);", "@ sub/deeper"};
    std::ptrdiff_t previous = -1;
    // Each line must come after the one before it, which shows that an include runs where it
    // stands and not before or after its caller. Since lineWith() gives the first place, the
    // second run of deeper does not disturb the order.
    for (const std::string& line : order) {
        const std::ptrdiff_t at = lineWith(log.lines, line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
}

TEST_F(SqliteScriptTest, MissingOrTooDeepIncludesAreErrorLinesAndTheRunGoesOn)
{
    // A chain of twenty-one scripts stops at the depth limit.
    for (int level = 1; level <= 21; ++level)
        writeFile(folder_.filePath(QStringLiteral("level%1.sql").arg(level)),
                  QByteArray::fromStdString("INSERT INTO t VALUES (1);\n@@level" + std::to_string(level + 1) + "\n"));
    // The file level21.sql does exist, so the include in level20 is refused for its depth and not
    // for a missing file.
    run("main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "@@nothing-here.sql\n"
        "@@level1\n"
        "INSERT INTO t VALUES (99);\n");
    // One failure is the missing file, the other the include that goes too deep; the levels above
    // it do not fail because of it.
    EXPECT_EQ(script.failedCommands(), 2);
    EXPECT_EQ(count("t"), 21);  // main's own insert and twenty levels
    const std::ptrdiff_t missing = lineWith(log.lines, "ERROR at line 2 of " + path("main.sql") + ":");
    ASSERT_GE(missing, 0);
    // An error takes two lines: the place first, then the message.
    EXPECT_THAT(log.lines[std::size_t(missing) + 1],
                AllOf(HasSubstr(path("nothing-here.sql")), HasSubstr("No such file or directory")));
    const std::ptrdiff_t deep = lineWith(log.lines, "ERROR at line 2 of " + path("level20.sql") + ":");
    ASSERT_GE(deep, 0);
    EXPECT_THAT(log.lines[std::size_t(deep) + 1], HasSubstr("at most 20 deep"));
    // This is the result of main's last INSERT, so the run went on after both errors.
    EXPECT_THAT(log.lines.back(), "1 row created.");
}

// Three includes of itself in each run would fan out to 3^20 runs before the depth limit.
TEST_F(SqliteScriptTest, AScriptThatIncludesItselfFailsThereAndTheRunGoesOn)
{
    // The third include gives the full path without .sql, and must be known as the same file
    // although it is spelled differently. The fourth comes back to fan by way of inner.
    writeFile(
        folder_.filePath("fan.sql"),
        QByteArray::fromStdString("INSERT INTO t VALUES (1);\n@@fan.sql\n@@fan.sql\n@ " + path("fan") + "\n@@inner\n"));
    writeFile(folder_.filePath("inner.sql"), "INSERT INTO t VALUES (2);\n@@fan\n");
    run("main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "@@fan\n"
        "@@fan\n"
        "INSERT INTO t VALUES (99);\n");
    // Each run of fan fails four times: its three includes of itself and the one in inner. Main
    // runs it twice, which gives 8; the second of these is no inclusion of itself, since the first
    // has ended.
    EXPECT_EQ(script.failedCommands(), 8);
    // Each of the two runs inserts one row in fan and one in inner, and main adds the last, so 2 *
    // 2 + 1 = 5.
    EXPECT_EQ(count("t"), 5);
    const std::ptrdiff_t again = lineWith(log.lines, "ERROR at line 2 of " + path("fan.sql") + ":");
    ASSERT_GE(again, 0);
    EXPECT_EQ(log.lines[std::size_t(again) + 1], path("fan.sql") + " includes itself; it was not run again.");
    const std::ptrdiff_t inner = lineWith(log.lines, "ERROR at line 2 of " + path("inner.sql") + ":");
    ASSERT_GE(inner, 0);
    EXPECT_EQ(log.lines[std::size_t(inner) + 1], path("fan.sql") + " includes itself; it was not run again.");
    EXPECT_THAT(log.lines.back(), "1 row created.");
}

// An include is read as it runs: a device that never ends, a FIFO no one writes to or a folder would
// otherwise exhaust memory, wait for ever or fail as a read.
TEST_F(SqliteScriptTest, AnIncludeThatIsNoRegularFileIsAnErrorLineAndTheRunGoesOn)
{
    // The name is that of an ordinary script; what counts is what the link leads to.
    ASSERT_EQ(symlink("/dev/zero", path("zero.sql").c_str()), 0);
    // Opening a FIFO for reading waits for a writer by default, so the kind of file has to be
    // known before a plain open.
    ASSERT_EQ(mkfifo(path("fifo.sql").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder.sql")));
    run("main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "@@folder\n"
        "@@zero\n"
        "@@fifo\n"
        "INSERT INTO t VALUES (1);\n");
    EXPECT_EQ(script.failedCommands(), 3);
    EXPECT_EQ(count("t"), 1);
    for (const auto& [line, include] : {std::pair{2, "folder.sql"}, {3, "zero.sql"}, {4, "fifo.sql"}}) {
        const std::ptrdiff_t at =
            lineWith(log.lines, "ERROR at line " + std::to_string(line) + " of " + path("main.sql") + ":");
        ASSERT_GE(at, 0) << include;
        EXPECT_THAT(log.lines[std::size_t(at) + 1], AllOf(HasSubstr(path(include)), HasSubstr("not a regular file")));
    }
    EXPECT_THAT(log.lines.back(), "1 row created.");
}

TEST_F(SqliteScriptTest, ExitEndsTheWholeRun)
{
    writeFile(folder_.filePath("leave.sql"), "INSERT INTO t VALUES (2);\nEXIT\nINSERT INTO t VALUES (3);\n");
    // EXIT stands in the included file, yet main's INSERT of 4 does not run either, so the rows
    // are 1 and 2.
    run("main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "INSERT INTO t VALUES (1);\n"
        "@@leave\n"
        "INSERT INTO t VALUES (4);\n");
    EXPECT_EQ(count("t"), 2);
    // Nothing is written after the EXIT line, and leaving this way is no failure.
    EXPECT_EQ(log.lines.back(), "EXIT");
    EXPECT_EQ(script.failedCommands(), 0);
}

// As in SQL*Plus, EXIT commits unless it says to roll back.
TEST_F(SqliteScriptTest, ExitCommitsOrRollsBackWhenItSaysSo)
{
    struct Case {
        const char* exit;
        int keptRows;
    };
    // The words may be in either case and may be followed by a ";". A result such as FAILURE or 0
    // does not decide about the work; without ROLLBACK it is committed.
    const Case cases[] = {
        {"EXIT", 1},           {"EXIT COMMIT", 1},           {"exit success commit", 1},
        {"QUIT 0 COMMIT;", 1}, {"EXIT FAILURE ROLLBACK", 0}, {"exit rollback", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        // The cases share a database, so the table is made anew each time. It is committed before
        // the INSERT, so after a rollback the table is still there to be counted, with 0 rows.
        run("leave.sql", QByteArray("DROP TABLE IF EXISTS t;\nCREATE TABLE t (x INTEGER);\nCOMMIT;\n"
                                    "INSERT INTO t VALUES (1);\n")
                             + c.exit + "\n");
        EXPECT_EQ(script.failedCommands(), 0);
        // The new logon leaves just what EXIT committed to be counted.
        session.LogOff();
        session.LogOn();
        EXPECT_EQ(count("t"), c.keptRows);
    }
}

TEST_F(SqliteScriptTest, ExitOnErrorAndAutoCommit)
{
    // Both settings are made before the run. The first INSERT is committed by itself, and the
    // failed one ends the script, so the INSERT of 3 is not even written to the log.
    script.ExitOnError = true;
    script.AutoCommit = true;
    run("main.sql",
        "CREATE TABLE t (x INTEGER);\n"
        "INSERT INTO t VALUES (1);\n"
        "INSERT INTO nowhere VALUES (2);\n"
        "INSERT INTO t VALUES (3);\n");
    EXPECT_EQ(script.failedCommands(), 1);
    EXPECT_THAT(log.lines, Not(Contains("INSERT INTO t VALUES (3);")));
    session.LogOff();
    session.LogOn();
    EXPECT_EQ(count("t"), 1);  // committed without a COMMIT in the script
}

TEST_F(SqliteScriptTest, ScriptsOwnBeginRunsWhetherOrNotWorkIsOpen)
{
    // As the sqlite3 shell's .dump writes it: a command before BEGIN has already opened the session's work.
    run("dump.sql",
        "PRAGMA foreign_keys=OFF;\n"
        "BEGIN TRANSACTION;\n"
        "CREATE TABLE t (x INTEGER);\n"
        "INSERT INTO t VALUES (1);\n"
        "COMMIT;\n"
        "BEGIN IMMEDIATE;\n"
        "INSERT INTO t VALUES (2);\n"
        "COMMIT;\n"
        "BEGIN;\n"
        "INSERT INTO t VALUES (3);\n");
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    session.LogOff();
    session.LogOn();
    EXPECT_EQ(count("t"), 2);
}

TEST_F(SqliteScriptTest, ThePasswordNeverReachesTheOutput)
{
    // The session is logged on again with a password, which the log must then mask; the database
    // stays the one from SetUp().
    session.setLogon(QStringLiteral("scott"), QStringLiteral("Tiger-Secret"), session.database());
    session.LogOn();
    // The word takes three ways into the output: the script's own text, a value in a result, and
    // the database's message about the missing table.
    run("secret.sql",
        "PROMPT logging Tiger-Secret\n"
        "SELECT 'Tiger-Secret' AS word;\n"
        "SELECT * FROM \"Tiger-Secret\";\n");
    for (const std::string& line : log.lines)
        EXPECT_THAT(line, Not(HasSubstr("Tiger-Secret")));
    // The mask is eight stars whatever the password's length, so it does not give that away.
    EXPECT_THAT(log.lines, Contains("PROMPT logging ********"));
}

TEST_F(SqliteScriptTest, MaskingLeavesTheRunnersOwnLinesAndLongerWordsAndNumbersAsTheyAre)
{
    // A password of one digit is the hard case, since it also occurs in counts, in longer numbers
    // and in names.
    session.setLogon(QStringLiteral("scott"), QStringLiteral("1"), session.database());
    session.LogOn();
    run("tokens.sql",
        "CREATE TABLE t (n INTEGER, s TEXT);\n"
        "INSERT INTO t VALUES (1, 'a 1 b');\n"
        "INSERT INTO t VALUES (10, '1.5');\n"
        "SELECT n AS \"1\", s FROM t ORDER BY n;\n"
        "SET feedback 1\n"
        "PROMPT password 1\n"
        "SELECT * FROM t1;\n");
    // Just the 1 that stands alone is masked: 10, 1.5 and t1 stay, and so do "1 row created." and
    // the heading. Values are masked before the columns are measured, so n is eight wide for the
    // stars and 10 gets six blanks before it, while s is twelve wide for the masked text.
    EXPECT_THAT(log.lines, ElementsAreArray(std::vector<std::string>{
                               "CREATE TABLE t (n INTEGER, s TEXT);",
                               "Table created.",
                               "INSERT INTO t VALUES (********, 'a ******** b');",
                               "1 row created.",
                               "INSERT INTO t VALUES (10, '1.5');",
                               "1 row created.",
                               "SELECT n AS \"********\", s FROM t ORDER BY n;",
                               "       1 s",
                               "-------- ------------",
                               "******** a ******** b",
                               "      10 1.5",
                               "2 rows selected.",
                               "SET feedback ********",
                               "PROMPT password ********",
                               "password ********",
                               "SELECT * FROM t1;",
                               "ERROR at line 7 of " + path("tokens.sql") + ":",
                               "no such table: t1",
                           }));
}

TEST(OdbcScriptTest, APasswordInTheConnectionStringIsMaskedAsTheLogonsIs)
{
    // The attribute's name may be in either case and have blanks around the "=". Braces let a
    // value hold a ";", which would otherwise end it; the password is what stands inside them, but
    // the spelling with the braces is masked as well.
    const struct {
        const char* attribute;
        const char* spelled;  // as a script or the server would write it
    } cases[] = {
        {"PWD=Tiger-Secret", "Tiger-Secret"},
        {"pwd = Tiger-Secret", "Tiger-Secret"},
        {"Password={Tiger;Secret}", "Tiger;Secret"},
        {"PASSWORD={Tiger;Secret}", "{Tiger;Secret}"},
    };
    const QString dataSource = ScratchDatabase{ScratchDatabase::Kind::OdbcSqlite, "runner_odbc_password"}.prepare();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        // A fixture for each case, so that no password of an earlier case is still known.
        testsupport::ScriptRunFixture run;
        TOracleSession& session = run.session;
        TOracleScript& script = run.script;
        RecordingRunLog& log = run.log;
        // User and password are left empty, so the connection string is the one place the password
        // can be learned from.
        session.setLogon(QString(), QString(), dataSource + u';' + QString::fromUtf8(c.attribute));
        session.LogOn();
        const std::string spelled = c.spelled;
        script.Lines = {"PROMPT " + spelled, "SELECT '" + spelled + "' AS word;"};
        script.Execute();
        EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
        // A part of the password is looked for, so a mask that stopped at the ";" or covered just
        // the end would be noticed.
        for (const std::string& line : log.lines)
            EXPECT_THAT(line, Not(HasSubstr("Tiger"))) << ::testing::PrintToString(log.lines);
        EXPECT_THAT(log.lines, Contains("PROMPT ********"));
    }
}

TEST_F(SqliteScriptTest, LoadingAMissingScriptNamesThePathAndReason)
{
    // Both ways report a missing file in the call itself; the streamed script does not leave it to
    // Execute().
    for (const auto load : {&TOracleScript::loadLinesFromFile, &TOracleScript::streamFromFile}) {
        try {
            (script.*load)(path("absent.sql"));
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr(path("absent.sql")), HasSubstr("No such file or directory")));
        }
    }
}

// A streamed script is read a line at a time as it runs, the same lines the loaded one has, and again for
// every run; loading a script makes Lines the script again.
TEST_F(SqliteScriptTest, AStreamedScriptRunsAsALoadedOne)
{
    // The text mixes what a reader must cope with: a byte order mark, CR LF, a lone CR, LF, and a
    // last line without an end.
    writeFile(folder_.filePath("streamed.sql"),
              "\xEF\xBB\xBF"
              "CREATE TABLE t (a);\r\nINSERT INTO t\rVALUES (1);\nINSERT INTO nowhere VALUES (2);\n"
              "PROMPT last line without a line end");
    script.loadLinesFromFile(path("streamed.sql"));
    script.Execute();
    const std::vector<std::string> loaded = log.lines;
    ASSERT_EQ(script.failedCommands(), 1) << ::testing::PrintToString(loaded);
    EXPECT_THAT(loaded, Contains("ERROR at line 4 of " + path("streamed.sql") + ":"));
    // SQLite undoes the CREATE TABLE with the rest, so the next run can create t again and give
    // the same log.
    session.rollback();

    script.streamFromFile(path("streamed.sql"));
    // Streaming leaves Lines empty, as the script is not held in memory.
    EXPECT_TRUE(script.Lines.empty());
    // Two rounds, because the second must start again at the top of the file and not where the
    // first one stopped.
    for (int round = 0; round < 2; ++round) {
        log.lines.clear();
        script.Execute();
        EXPECT_EQ(log.lines, loaded) << "round " << round;
        session.rollback();
    }

    // This goes back from streaming to loading; a runner that still used the stream would repeat
    // the old script.
    run("other.sql", "PROMPT other\n");
    EXPECT_EQ(script.Lines, std::vector<std::string>{"PROMPT other"});
    EXPECT_EQ(log.lines.back(), "other");
}

// A row that no handler takes would make every run fail: each family's rows are carried out by someone.
TEST(ClientHandlersTest, EveryRowHasTheHandlerOfItsKind)
{
    for (const auto& rows :
         {std::span<const ClientCommandRow>(sqlPlusCommands), std::span<const ClientCommandRow>(psqlCommands),
          std::span<const ClientCommandRow>(sqliteShellCommands)}) {
        // A command added to one of these tables with a new kind needs a handler for that kind, or
        // this loop fails on its word.
        for (const ClientCommandRow& row : rows) {
            SCOPED_TRACE(std::string(row.word));
            EXPECT_EQ(clientHandlerOf(row.kind).kind, row.kind);
        }
    }
    // None is the kind no handler has, and asking for it throws instead of giving back some other
    // handler.
    EXPECT_THROW(clientHandlerOf(ClientKind::None), std::logic_error);
}

TEST(ScriptRunnerTest, RunningWithoutALogonIsAnError)
{
    // The session knows its database but LogOn() is not called, so the run must be refused before
    // the first command.
    TOracleSession session;
    session.setLogon(QString(), QString(), QStringLiteral("sqlite::memory:"));
    TOracleScript script(&session);
    script.Lines = {"SELECT 1;"};
    EXPECT_THROW(script.Execute(), std::runtime_error);
}

// Works on the shared PostgreSQL server, so each test takes a database name of its own. Its run()
// hides the fixture's, which is therefore called by its full name.
class PostgresScriptTest : public ::testing::Test, protected testsupport::ScriptRunFixture {
protected:
    // Runs the lines on an empty database of that name on the shared server.
    void run(const char* database, std::vector<std::string> lines)
    {
        logOnToPostgres(database);
        ScriptRunFixture::run(std::move(lines));
    }
};

TEST_F(PostgresScriptTest, PsqlScriptsRunUnchanged)
{
    // The ";" inside $body$ and $$ does not end a command. The failed call comes between the
    // script's SAVEPOINT and its ROLLBACK TO, which still finds the savepoint, and the function
    // made before it can be called afterwards.
    run("runner_psql", {"CREATE FUNCTION twice(n integer) RETURNS integer AS $body$", "  SELECT n * 2;",
                        "$body$ LANGUAGE sql;", "DO $$ BEGIN PERFORM twice(1); END $$;", "SAVEPOINT before_bad;",
                        "SELECT twice(21) AS answer, 'x' AS Label;", "SELECT no_such_function();",
                        "ROLLBACK TO SAVEPOINT before_bad;", "RELEASE SAVEPOINT before_bad;", "SELECT twice(2);"});
    EXPECT_EQ(script.failedCommands(), 1) << ::testing::PrintToString(log.lines);
    // PostgreSQL folds the unquoted Label to lower case, so the heading shows label; 42 is set to
    // the right under answer, which is six wide.
    EXPECT_THAT(log.lines, IsSupersetOf({"Function created.", "Savepoint created.", "answer label", "    42 x",
                                         "Rollback complete."}));
    EXPECT_EQ(log.lines.back(), "1 row selected.");
}

// The session keeps savepoints of its own around each command; what the log shows of a failed command
// is still the command's own: its rows up to the failure, its message, its line numbers.
TEST_F(PostgresScriptTest, FailedCommandsReportThemselves)
{
    // The four failures are the two syntax errors, the missing table and the division by zero. The
    // comment after the good SELECT is not sent as a command of its own.
    run("runner_errors",
        {"SELECT 1 +;", "SELECT 1,", "  FROM nowhere;", "SELECT 6 / (x - 3) AS v FROM generate_series(1, 5) x;",
         "SELECT 2 AS two; -- after the failures", "SELECT 'unterminated"});
    EXPECT_EQ(script.failedCommands(), 4) << ::testing::PrintToString(log.lines);
    EXPECT_THAT(log.lines, IsSupersetOf({"ERROR:  syntax error at end of input", "LINE 1: SELECT 1 +",
                                         "LINE 2:   FROM nowhere", "ERROR:  division by zero",
                                         "ERROR:  unterminated quoted string at or near \"'unterminated\""}));
    const std::ptrdiff_t rows = lineWith(log.lines, "SELECT 6 / (x - 3)");
    ASSERT_GE(rows, 0);
    // For x = 1 and 2 the results are 6 / -2 = -3 and 6 / -1 = -6; x = 3 divides by zero, so the
    // error follows these two rows. Its line number is the script's, and no file is named because
    // the lines were given directly.
    EXPECT_THAT(std::vector<std::string>(log.lines.begin() + rows + 1, log.lines.begin() + rows + 6),
                ElementsAre(" v", "--", "-3", "-6", "ERROR at line 4:"));
    EXPECT_THAT(log.lines, Contains("1 row selected."));
    for (const std::string& line : log.lines)
        EXPECT_THAT(line, Not(HasSubstr("zeltorav")));
}

// A failed COMMIT ends the transaction; the script's own savepoints stand beside the session's.
TEST_F(PostgresScriptTest, TransactionsAndSavepointsOfTheScriptKeepTheirMeaning)
{
    // The foreign key is checked at the COMMIT, which fails because p has no 1, and c stays empty.
    // The duplicate 2 and the unknown savepoint are the other two failures, and each leaves the
    // work before it standing. The row 3 outlasts the release of a, while 5 goes with the return
    // to b, so p ends with 2, 3 and 4.
    run("runner_roles",
        {"CREATE TABLE p (x int PRIMARY KEY);", "CREATE TABLE c (x int REFERENCES p DEFERRABLE INITIALLY DEFERRED);",
         "COMMIT;", "INSERT INTO c VALUES (1);", "COMMIT;", "INSERT INTO p VALUES (2);", "SAVEPOINT a;",
         "INSERT INTO p VALUES (3);", "RELEASE SAVEPOINT a;", "INSERT INTO p VALUES (2);",
         "ROLLBACK TO SAVEPOINT nosuch;", "INSERT INTO p VALUES (4);", "SAVEPOINT b;", "INSERT INTO p VALUES (5);",
         "ROLLBACK TO SAVEPOINT b;", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 3) << ::testing::PrintToString(log.lines);
    PostgresServer& server = PostgresServer::shared();
    EXPECT_EQ(server.query("runner_roles", "SELECT string_agg(x::text, ',' ORDER BY x) FROM p"), "2,3,4\n");
    EXPECT_EQ(server.query("runner_roles", "SELECT count(*) FROM c"), "0\n");
}

// With standard_conforming_strings off, \' does not end a string: the script is cut as the server reads it,
// from the SET on, and back again after the next SET.
TEST_F(PostgresScriptTest, StringsAreReadAsTheServerReadsThemNow)
{
    // In the first and third INSERT the backslash is an ordinary character and the quote after it
    // ends the string. In the second it escapes the quote, so the ";" is part of the value b';c; a
    // cut there would send two broken commands.
    run("runner_strings", {"CREATE TABLE t (n int, v text);", "INSERT INTO t VALUES (1, 'a\\');",
                           "SET standard_conforming_strings = off;", "INSERT INTO t VALUES (2, 'b\\';c');",
                           "SET standard_conforming_strings = on;", "INSERT INTO t VALUES (3, 'd\\');", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(
        PostgresServer::shared().query("runner_strings", "SELECT string_agg(n || '=' || v, ',' ORDER BY n) FROM t"),
        "1=a\\,2=b';c,3=d\\\n");
}

// The same scripts on every database the tests can reach: results and transactions behave as on Oracle.
class BackendScriptTest : public ::testing::TestWithParam<ScratchDatabase>, protected testsupport::ScriptRunFixture {
protected:
    // prepare() gives the database to log on to, and its name and password come from the same
    // parameter.
    void SetUp() override { logOn(GetParam().username(), GetParam().password(), GetParam().prepare()); }

    void run(std::vector<std::string> lines)
    {
        // Positions in the log then belong to the run just made.
        log.lines.clear();
        ScriptRunFixture::run(std::move(lines));
    }

    // The values of t in a session of their own, so that only committed work shows.
    std::vector<int> committedValues() const
    {
        std::vector<int> values;
        // committedRows() gives each value as text, which is turned into a number so that tests
        // can compare plain integers.
        for (const std::string& value : committedRows("SELECT x FROM t ORDER BY x"))
            values.push_back(std::stoi(value));
        return values;
    }
};

TEST_P(BackendScriptTest, AFailedCommandBetweenTwoGoodOnesUndoesOnlyItself)
{
    // The primary key makes the second INSERT of 1 fail on each database. The table is committed
    // first, so it does not depend on the work that follows.
    run({"CREATE TABLE t (x INTEGER PRIMARY KEY);", "COMMIT;", "INSERT INTO t VALUES (1);", "INSERT INTO t VALUES (1);",
         "INSERT INTO t VALUES (2);", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 1);
    const std::ptrdiff_t first = lineWith(log.lines, "INSERT INTO t VALUES (1);");
    const std::ptrdiff_t error = lineWith(log.lines, "ERROR at line 4:");
    const std::ptrdiff_t second = lineWith(log.lines, "INSERT INTO t VALUES (2);");
    ASSERT_GE(first, 0);
    EXPECT_EQ(log.lines[std::size_t(first) + 1], "1 row created.");
    // The order is the first INSERT, its count, the failed INSERT's text at first + 2, then its
    // error and message.
    EXPECT_GT(error, first + 2);   // after the failed command's own text
    EXPECT_GT(second, error + 1);  // the database's message stands between
    EXPECT_EQ(log.lines[std::size_t(second) + 1], "1 row created.");
    // Both good rows are there, so the failure undid neither the row before it nor the
    // transaction.
    EXPECT_THAT(committedValues(), ElementsAre(1, 2));
}

TEST_P(BackendScriptTest, WorkIsKeptOnlyWhenTheScriptCommits)
{
    // The table is committed at once because the second session has to see it. Of the three rows,
    // 1 is committed, 2 is rolled back and 3 is left open at the end.
    run({"CREATE TABLE t (x INTEGER);", "COMMIT;", "INSERT INTO t VALUES (1);", "COMMIT;", "INSERT INTO t VALUES (2);",
         "ROLLBACK;", "INSERT INTO t VALUES (3);"});
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    EXPECT_THAT(log.lines, IsSupersetOf({"Commit complete.", "Rollback complete."}));
    // Until the end of the run the uncommitted insert is seen only by its own session.
    EXPECT_THAT(committedValues(), ElementsAre(1));
    // Logging off must drop the open row and not commit it, so the second session's answer stays
    // the same.
    session.LogOff();
    EXPECT_THAT(committedValues(), ElementsAre(1));
}

TEST_P(BackendScriptTest, QueryRowsUnderHeadings)
{
    // The headings are quoted because databases fold unquoted names differently, Oracle to upper
    // and PostgreSQL to lower case; this way one expected text fits them all.
    run({"CREATE TABLE t (x INTEGER, label VARCHAR(10));", "INSERT INTO t VALUES (5, 'five');",
         "INSERT INTO t VALUES (10, 'ten');", "SELECT x AS \"X\", label AS \"LABEL\" FROM t ORDER BY x;"});
    EXPECT_EQ(script.failedCommands(), 0) << ::testing::PrintToString(log.lines);
    const std::ptrdiff_t heading = lineWith(log.lines, "X LABEL");
    ASSERT_GE(heading, 0) << ::testing::PrintToString(log.lines);
    // Five lines from the heading on: heading, rule, two rows and the count. The x column is two
    // wide for 10, so X and 5 get a blank before them.
    const std::vector<std::string> rows(log.lines.begin() + heading, log.lines.begin() + heading + 5);
    EXPECT_THAT(rows, ElementsAre(" X LABEL", "-- -----", " 5 five", "10 ten", "2 rows selected."));
}

// The list of databases is made when the tests are registered, before the first one runs. Each
// database's name ends the test's name, so it must be unique and usable there.
INSTANTIATE_TEST_SUITE_P(Databases, BackendScriptTest, ::testing::ValuesIn(everyScratchDatabase("runner")),
                         [](const ::testing::TestParamInfo<ScratchDatabase>& info) { return info.param.name(); });

}  // namespace
}  // namespace zeltorav::oracle
