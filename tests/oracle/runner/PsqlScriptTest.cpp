/*
 * Runs psql scripts through the script runner against a shared PostgreSQL server and checks what a
 * user of the script would see. A test hands its lines to run(), which logs the session on to a
 * database and executes them; the outcome is then read from the script's count of failed commands,
 * from the lines the log recorded, and from query(), which asks the server apart from the script's
 * session. Because of that last path a script has to commit its work before its tables can be
 * checked. Tests that load a file take the steps themselves: log on, set the output, load,
 * execute.
 */
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnAsPostgresSuperuser;
using testsupport::PostgresServer;
using testsupport::postgresDatabase;
using testsupport::runProgramOrThrow;
using testsupport::writeFile;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Takes session, script, log and logText() from ScriptRunFixture. The databases stand on one
// shared server while the folder belongs to a single test, so a new test needs a database name of
// its own but may use plain file names.
class PsqlScriptTest : public ::testing::Test, protected testsupport::ScriptRunFixture {
protected:
    // A fatal failure here keeps the test body from running, so no script is pointed at a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // Runs the lines on an empty database of that name on the shared server.
    void run(const std::string& database, std::vector<std::string> lines)
    {
        // The logon has to come first: the runner throws when it is executed without one.
        logOnToPostgres(database);
        runLines(std::move(lines));
    }

    // For tests that log on by themselves. The two-argument run() above hides the fixture's run(),
    // so the base class has to be named; an unqualified call would not compile.
    void runLines(std::vector<std::string> lines) { ScriptRunFixture::run(std::move(lines)); }

    // The answer is text with a line end after the row, so expected values end in "\n": a count of
    // none is "0\n".
    std::string query(const std::string& database, const std::string& sql) const
    {
        return PostgresServer::shared().query(database, sql);
    }

    // Joins the name to the folder without looking for the file, so it serves as well for files a
    // script is to write or is meant to miss.
    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }

    // Deletes itself and its files with the test object, which gtest makes anew for each test.
    QTemporaryDir folder_;
};

// pg_dump's form: the data lines follow the COPY up to "\.", and nothing in them is SQL or a client command.
TEST_F(PsqlScriptTest, CopyTakesTheLinesUpToTheEndLineAndWritesItsRowsToTheLog)
{
    // The data lines use COPY's text form: "a\tb" written with a backslash is decoded to a real
    // tab, \N is null, and a doubled backslash is one backslash. The third data line would drop
    // keep if it were run as SQL, and the fourth would echo "not run" if it were taken for a
    // client command.
    run("copy_rows", {"CREATE TABLE t (n int, v text);", "CREATE TABLE keep (k int);", "COPY t (n, v) FROM stdin;",
                      "1\ta\\tb", "2\t\\N", "3\tDROP TABLE keep;", "\\N\t\\\\echo not run", "\\.",
                      "COPY (SELECT n, v FROM t WHERE n <> 2 ORDER BY n) TO STDOUT;", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 0) << logText();
    // Four rows go in, but two come out: n <> 2 leaves out row 2 and also the row whose n is null,
    // since the comparison is then null. The tab in v is written as \t again on the way out.
    EXPECT_THAT(log.lines, IsSupersetOf({"4 rows copied.", "1\ta\\tb", "3\tDROP TABLE keep;", "2 rows copied."}));
    EXPECT_THAT(log.lines, Not(Contains("not run")));
    // The row with a null n holds what looked like a command, now plain text with a single
    // backslash.
    EXPECT_EQ(query("copy_rows", "SELECT v FROM t WHERE n IS NULL"), "\\echo not run\n");
    EXPECT_EQ(query("copy_rows",
                    "SELECT string_agg(n || '=' || coalesce(v, 'null'), ',' ORDER BY n) FROM t WHERE n IS NOT NULL"),
              "1=a\tb,2=null,3=DROP TABLE keep;\n");
    // An answer of 0 needs the table to be there still; had the data line been run, the query
    // would fail.
    EXPECT_EQ(query("copy_rows", "SELECT count(*) FROM keep"), "0\n");
}

// A COPY refused at once or at a bad row fails as one command: its lines run as nothing else, and only it is
// undone.
TEST_F(PsqlScriptTest, AFailedCopyIsOneFailedCommand)
{
    // Three commands fail: the COPY to a missing table, the COPY that meets "x", and the COPY with
    // an unknown format. The INSERT of 100 is data of the first one and goes with it. The row 2
    // was good but belongs to the second COPY, so it is undone with it, which leaves 1 and 3.
    run("copy_failures", {"CREATE TABLE t (n int);", "INSERT INTO t VALUES (1);", "COPY nowhere FROM stdin;",
                          "INSERT INTO t VALUES (100);", "\\.", "COPY t FROM stdin;", "2", "x", "\\.",
                          "COPY t TO STDOUT WITH (FORMAT nosuch);", "INSERT INTO t VALUES (3);", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 3) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({"ERROR:  relation \"nowhere\" does not exist",
                                         "ERROR:  invalid input syntax for type integer: \"x\""}));
    EXPECT_EQ(query("copy_failures", "SELECT string_agg(n::text, ',' ORDER BY n) FROM t"), "1,3\n");
}

// As in psql, the lines after a COPY the server refuses are the script's commands; the work before and after
// it is committed by the script's COMMIT.
TEST_F(PsqlScriptTest, TheLinesAfterARefusedCopyAreCommands)
{
    // The server refuses the COPY because b is a generated column, which cannot be given values.
    // No "\." follows anywhere in the script, so nothing marks the next lines as data.
    run("copy_refused",
        {"CREATE TABLE g (a int, b int GENERATED ALWAYS AS (a * 2) STORED);", "COPY g (a, b) FROM stdin;",
         "INSERT INTO g (a) VALUES (1);", "INSERT INTO g (a) VALUES (2);", "CREATE TABLE later (n int);", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    // The refused COPY counts as a run command too: two CREATEs, the COPY, two INSERTs and the
    // COMMIT make 6.
    EXPECT_EQ(script.commandsRun(), 6) << logText();
    // b is computed by the server as a * 2, so 1 and 2 give 2 and 4.
    EXPECT_EQ(query("copy_refused", "SELECT string_agg(b::text, ',' ORDER BY a) FROM g"), "2,4\n");
    EXPECT_EQ(query("copy_refused", "SELECT count(*) FROM pg_tables WHERE tablename = 'later'"), "1\n");
}

// Where a "\." line comes before the next COPY, the lines up to it are the refused COPY's data: they are
// skipped, and the log says which.
TEST_F(PsqlScriptTest, TheDataOfARefusedCopyAreSkippedUpToTheirEndLine)
{
    run("copy_refused_data", {"CREATE TABLE t (n int);", "COPY nowhere FROM stdin;", "1", "DROP TABLE t;", "\\.",
                              "INSERT INTO t VALUES (1);", "COPY nowhere FROM stdin;", "INSERT INTO t VALUES (2);",
                              "COPY t FROM stdin;", "3", "\\.", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 2) << logText();
    // The numbers count the script's lines from 1, and the end line is part of the range.
    EXPECT_THAT(log.lines, Contains("Lines 3 to 5 not run: the data of the COPY the server refused, up to \\."));
    EXPECT_EQ(query("copy_refused_data", "SELECT string_agg(n::text, ',' ORDER BY n) FROM t"), "1,2,3\n");
}

// COPYs among statements sent together read their data from the script's lines, each up to its "\.". After a
// refused COPY a line with a psql command shows that the lines are commands, not its data.
TEST_F(PsqlScriptTest, CopiesSentTogetherAndPsqlCommandsAfterARefusedCopy)
{
    // The "\;" joins three statements into one request, and its two COPYs take their data in turn:
    // 1 for the first, 2 for the second. Later the \echo line decides that what follows the
    // refused COPY is commands, although a "\." still comes; the INSERT of 3 therefore runs.
    run("copy_together",
        {"CREATE TABLE j (n int);", "SELECT 0 \\; COPY j FROM stdin \\; COPY j FROM stdin;", "1", "\\.", "2", "\\.",
         "COPY nowhere FROM stdin;", "\\echo after the refused copy", "INSERT INTO j VALUES (3);", "\\.", "COMMIT;"});
    // One failure is the refused COPY, the other the "\." left over after it, which is a command
    // of its own there and not supported.
    EXPECT_EQ(script.failedCommands(), 2) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({"after the refused copy", "\\. is not supported"})) << logText();
    EXPECT_EQ(query("copy_together", "SELECT string_agg(n::text, ',' ORDER BY n) FROM j"), "1,2,3\n");
}

// A COPY followed by more on its line takes no data lines; the server gets an empty copy instead of waiting.
TEST_F(PsqlScriptTest, ACopyWithoutDataLinesEndsAtOnce)
{
    run("copy_no_data", {"CREATE TABLE t (n int);", "COPY t FROM stdin; SELECT 2 AS two;", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 0) << logText();
    // "Commit complete." shows that the line after the COPY was not swallowed as data, and "1 row
    // selected." that the rest of the COPY's own line was run.
    EXPECT_THAT(log.lines, IsSupersetOf({"0 rows copied.", "1 row selected.", "Commit complete."}));
}

// No transaction is open after a COMMIT until a command needs one; with work open such a command fails with
// the server's word, undoing only itself.
TEST_F(PsqlScriptTest, CommandsThatCannotRunInATransactionRunAfterTheWorkIsEnded)
{
    // A database belongs to the whole server, not to the test's own database, so one left by a run
    // that broke off has to go first or CREATE DATABASE would fail.
    PostgresServer::shared().query("postgres", "DROP DATABASE IF EXISTS made_by_script");
    // VACUUM and CREATE DATABASE follow a COMMIT and so run outside a transaction. PREPARE
    // TRANSACTION ends the open work, which lets COMMIT PREPARED and ROLLBACK PREPARED run: 2 is
    // kept and 3 is dropped. After the INSERT of 4 work is open again, so the second VACUUM and
    // the last COMMIT PREPARED fail, yet 4 stays and is committed with 5. The server must allow
    // prepared transactions, which PostgreSQL does not by default.
    run("outside_transactions",
        {"CREATE TABLE t (n int);", "INSERT INTO t VALUES (1);", "COMMIT;", "VACUUM t;",
         "CREATE DATABASE made_by_script;", "INSERT INTO t VALUES (2);", "PREPARE TRANSACTION 'two';",
         "COMMIT PREPARED 'two';", "INSERT INTO t VALUES (3);", "PREPARE TRANSACTION 'three';",
         "ROLLBACK PREPARED 'three';", "INSERT INTO t VALUES (4);", "VACUUM t;", "COMMIT PREPARED 'nothing';",
         "INSERT INTO t VALUES (5);", "COMMIT;", "DROP DATABASE made_by_script;"});
    EXPECT_EQ(script.failedCommands(), 2) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({"ERROR:  VACUUM cannot run inside a transaction block",
                                         "ERROR:  COMMIT PREPARED cannot run inside a transaction block"}));
    EXPECT_EQ(query("outside_transactions", "SELECT string_agg(n::text, ',' ORDER BY n) FROM t"), "1,2,4,5\n");
    // This view lists the prepared transactions of the whole server, so a leftover from any
    // database would show here.
    EXPECT_EQ(query("postgres", "SELECT count(*) FROM pg_prepared_xacts"), "0\n");
    EXPECT_EQ(query("postgres", "SELECT count(*) FROM pg_database WHERE datname = 'made_by_script'"), "0\n");
}

// A command whose error lies at its very end is sent once, and its message is the server's of it alone.
TEST_F(PsqlScriptTest, ACommandIsSentOnceEvenWhenItFailsAtItsEnd)
{
    PostgresServer& server = PostgresServer::shared();
    const QString database = postgresDatabase("sent_once");
    // Statement logging is turned on before the session logs on, so that the whole session is
    // covered.
    server.logStatementsOf("sent_once");
    logOnAsPostgresSuperuser(session, database);
    // The statement has no ";", so the "/" line is what ends it and sends it. The SELECT after it
    // shows that the run goes on.
    runLines({"SELECT 1 +", "/", "SELECT 2 AS two;"});
    session.LogOff();
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    EXPECT_THAT(log.lines, Contains("ERROR:  syntax error at end of input"));
    const std::vector<std::string> statements = server.loggedStatements("sent_once");
    // Searches within each statement instead of comparing it whole, so a second sending with other
    // text around it would be counted too.
    const auto sent = std::count_if(statements.begin(), statements.end(), [](const std::string& statement) {
        return statement.find("SELECT 1 +") != std::string::npos;
    });
    EXPECT_EQ(sent, 1) << ::testing::PrintToString(statements);
}

// One row of the table below. The expected lines are compared whole, so a recorded "\echo after"
// is not taken for the line "after", and "no" can be hidden while lines that begin with "not" are
// around.
struct ClientCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> lines;
    // The exact count, mistakes in conditionals included. ConditionalsRunOneBranch has 3: the \if
    // with "maybe", the \else without an \if, and the \if still open at the end of the script.
    int failures;
    // Order does not matter, but a text given twice would need two such lines in the log.
    std::vector<std::string> shown;   // lines the log holds
    std::vector<std::string> hidden;  // lines it does not
};

// gtest finds this by the argument's type and prints the case's name; without it a failure would
// show the bytes of the struct.
void PrintTo(const ClientCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each client command is carried out or fails alone; the lines after it run as they would without it.
class PsqlClientCommandTest : public PsqlScriptTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(PsqlClientCommandTest, RunsOrFailsAlone)
{
    // The cases share one database name, which works because each starts from an empty database.
    run("client_commands", GetParam().lines);
    EXPECT_EQ(script.failedCommands(), GetParam().failures) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf(GetParam().shown)) << logText();
    for (const std::string& line : GetParam().hidden)
        EXPECT_THAT(log.lines, Not(Contains(line))) << logText();
}

INSTANTIATE_TEST_SUITE_P(
    PostgreSql, PsqlClientCommandTest,
    ::testing::Values(
        ClientCase{"EchoAndQecho",
                   {"\\echo hello 'big  world'", "SELECT 2 AS two;", "\\qecho done"},
                   0,
                   {"hello big  world", "1 row selected.", "done"},
                   {}},
        ClientCase{"UnsupportedIsNotGlued",
                   {"\\dT", "SELECT 2 AS two;", "\\sf f(int); SELECT 1", "SELECT 3 AS three;"},
                   2,
                   {"\\dT is not supported", "\\sf is not supported", "two", "three"},
                   {}},
        ClientCase{"VariablesInSqlAndCommands",
                   {"\\set n 4", "\\set s 'it''s' ' \\\\ ' x", "\\set empty",
                    "SELECT :n + 1 AS five, :'s' AS quoted, 1 AS :\"s\", '::n' AS kept, 2::int AS cast;",
                    "\\echo :n:{?s} :{?nope} :'empty' :nope", "\\unset n", "\\echo :n"},
                   0,
                   {"   5 it's \\ x        1 ::n     2", "4TRUE FALSE '' :nope", ":n"},
                   {}},
        ClientCase{"GsetSetsVariablesFromTheOneRow",
                   {"SELECT 7 AS seven, NULL AS gone, 'x' AS ON_ERROR_STOP \\gset p_", "\\echo :p_seven :p_gone",
                    "SELECT 1 AS a FROM generate_series(1, 2) \\gset", "SELECT 1 AS a WHERE false \\gset", "\\echo :a"},
                   2,
                   {"7 :p_gone", "more than one row returned for \\gset", "no rows returned for \\gset", ":a"},
                   {"seven"}},
        ClientCase{"StatementsEndedByBackslashCommands",
                   {"SELECT 1 AS one \\g", "\\g", "SELECT 2 AS two \\gx \\echo after two",
                    "SELECT 3 AS three \\; SELECT 4 AS four;", "SELECT 5 AS", "\\echo inside", "five;",
                    "SELECT 6 AS six \\r", "SELECT 7 AS seven \\g out.txt", "SELECT $1 \\bind 8 \\g"},
                   2,
                   {"one", "two | 2", "after two", "three", "inside", "five",
                    "\\g with a file or options is not supported: the statement was not run",
                    "\\bind is not supported: the statement was not run"},
                   {"six", "seven"}},
        ClientCase{"ConditionalsRunOneBranch",
                   {"\\set flag yes",
                    "\\if :flag",
                    "\\echo taken",
                    "\\elif true",
                    "\\echo not elif",
                    "\\else",
                    "\\echo not else",
                    "\\endif",
                    "\\if off",
                    "SELECT nosuch;",
                    "\\echo skipped",
                    "\\if true",
                    "\\echo nested skipped",
                    "\\endif",
                    "\\elif 0",
                    "\\echo no",
                    "\\elif on",
                    "\\echo elif taken",
                    "\\endif",
                    "\\if maybe",
                    "\\echo not maybe",
                    "\\else",
                    "\\echo else of maybe",
                    "\\endif",
                    "\\else",
                    "\\if 1",
                    "\\echo open"},
                   3,
                   {"taken", "elif taken", "unrecognized value \"maybe\" for \"if expression\": Boolean expected",
                    "else of maybe", "\\else: no matching \\if", "open",
                    "reached EOF without finding closing \\endif(s)"},
                   {"not elif", "not else", "skipped", "nested skipped", "no", "not maybe"}},
        ClientCase{"SpecialVariablesAndRefusals",
                   {"\\set ECHO none", "SELECT 5 AS hidden_echo;", "\\set ECHO all", "\\set VERBOSITY loud",
                    "\\set ON_ERROR_ROLLBACK interactive", "\\set QUIET on", "SELECT 6 AS quiet;", "\\set x `date`",
                    "\\password", "\\echo :VERBOSITY"},
                   3,
                   {"unrecognized value \"loud\" for \"VERBOSITY\": Available values are: default, verbose, "
                    "terse, sqlstate.",
                    "a backquoted command is not run: a script never starts programs",
                    "\\password is not supported: a script never asks for a password", ":VERBOSITY"},
                   {"SELECT 5 AS hidden_echo;"}},
        ClientCase{"OnErrorStopEndsTheRun",
                   {"\\set ON_ERROR_STOP on", "SELECT nosuch;", "\\echo after"},
                   1,
                   {"ERROR:  column \"nosuch\" does not exist"},
                   {"after"}},
        ClientCase{"OnErrorStopOffGoesOn",
                   {"\\set ON_ERROR_STOP on", "\\set ON_ERROR_STOP off", "SELECT nosuch;", "\\echo after"},
                   1,
                   {"after"},
                   {}},
        ClientCase{"OnErrorStopWantsABoolean",
                   {"\\set ON_ERROR_STOP maybe", "\\echo after"},
                   1,
                   {"unrecognized value \"maybe\" for \"ON_ERROR_STOP\": Boolean expected", "after"},
                   {}},
        ClientCase{"RestrictLeavesOnlyItsUnrestrict",
                   {"\\restrict Key1", "SELECT 2 AS two;", "\\echo refused", "\\unrestrict other", "\\unrestrict Key1",
                    "\\echo allowed"},
                   2,
                   {"1 row selected.", "backslash commands are restricted; only \\unrestrict is allowed", "allowed"},
                   {"refused"}},
        // SQL*Plus's command words are no backslash commands: they fail as what they are.
        ClientCase{"RestrictHoldsBackOnlyBackslashCommands",
                   {"\\restrict Key1", "LIST", "\\dt", "\\unrestrict Key1"},
                   2,
                   {"LIST is not supported", "backslash commands are restricted; only \\unrestrict is allowed"},
                   {}},
        ClientCase{"UnrestrictOutsideRestrictedMode",
                   {"\\unrestrict Key1", "\\echo after"},
                   1,
                   {"\\unrestrict: not currently in restricted mode", "after"},
                   {}},
        ClientCase{"SetWithoutBlanksGoesToTheServer",
                   {"SET search_path=pg_catalog;", "SELECT current_setting('search_path') AS path;"},
                   0,
                   {"pg_catalog"},
                   {}},
        ClientCase{
            "EndLineOutsideCopyData", {"\\.", "SELECT 2 AS two;"}, 1, {"\\. is not supported", "1 row selected."}, {}}),
    [](const ::testing::TestParamInfo<ClientCase>& info) { return std::string(info.param.name); });

TEST_F(PsqlScriptTest, IncludesAreFoundAsPsqlFindsThem)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("sub")));
    // \ir is looked up from the folder of the script that names it, here sub, while \i gets a full
    // path. The file "top" has no extension, so the name must be tried as it is written.
    writeFile(folder_.filePath(QStringLiteral("sub/main.sql")),
              "\\ir part.sql\n\\i " + QByteArray::fromStdString(path("top")) + "\n");
    writeFile(folder_.filePath(QStringLiteral("sub/part.sql")), "\\echo relative\n");
    writeFile(folder_.filePath(QStringLiteral("top")), "\\echo by name\n");
    logOnAsPostgresSuperuser(session, postgresDatabase("client_includes"));
    // The fixture's run() takes lines, not a file, so the output is set by hand here, before
    // Execute().
    script.setOutput(&log);
    script.loadLinesFromFile(path("sub/main.sql"));
    script.Execute();
    EXPECT_EQ(script.failedCommands(), 0) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({"relative", "by name"}));
}

// \connect logs on again to the other database; the work not committed before is the old connection's.
TEST_F(PsqlScriptTest, ConnectReachesAnotherDatabaseOfTheServer)
{
    // The script can only connect to a database that exists, and run() makes just the one it
    // starts on.
    postgresDatabase("connect_target");
    // The CREATE TABLE is not committed when \c leaves the connection, so the table is lost with
    // it.
    run("connect_source", {"CREATE TABLE left_behind (n int);", "\\c connect_target",
                           "SELECT current_database() AS db;", "\\connect nosuch_database", "\\echo not reached"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    // A whole line equal to the name can be the row of current_database(), but not the \c line,
    // which is longer.
    EXPECT_THAT(log.lines, Contains("connect_target"));
    EXPECT_THAT(log.lines, Contains(HasSubstr("nosuch_database")));
    // A failed \connect ends the run, unlike other failed commands, so the lines after it cannot
    // work on the wrong database.
    EXPECT_THAT(log.lines, Not(Contains("not reached")));
    EXPECT_EQ(query("connect_source", "SELECT count(*) FROM pg_tables WHERE tablename = 'left_behind'"), "0\n");
}

// \copy reads and writes files of the client as they are; stdin is the script's next lines.
TEST_F(PsqlScriptTest, ClientCopyStreamsFilesAndTheScriptsLines)
{
    // In CSV the quotes keep the comma inside a,b, and the empty field of the second row is read
    // as null.
    writeFile(folder_.filePath(QStringLiteral("in.csv")), "1,\"a,b\"\n2,\n");
    // Three of the \copy commands fail: the missing file, pstdin and the program. The rows loaded
    // before them stay and are committed.
    run("client_copy",
        {"CREATE TABLE t (n int, v text);", "\\copy t from '" + path("in.csv") + "' (format csv)",
         "\\copy t (n) from stdin", "3", "\\.", "\\copy (SELECT * FROM t ORDER BY n) to '" + path("out.txt") + "'",
         "\\copy t from '" + path("missing.csv") + "'", "\\copy t from pstdin", "\\copy t from program 'cat x'",
         "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 3) << logText();
    // Two rows come from the file, one from the script's lines, and three go out to the other
    // file.
    EXPECT_THAT(log.lines, IsSupersetOf({"2 rows copied.", "1 row copied.", "3 rows copied."})) << logText();
    // The output is in text form, not CSV, so nulls are \N. Row 3 has one because its \copy named
    // just the column n.
    EXPECT_EQ(testsupport::readFile(folder_.filePath(QStringLiteral("out.txt"))).toStdString(),
              "1\ta,b\n2\t\\N\n3\t\\N\n");
    EXPECT_EQ(query("client_copy", "SELECT count(*) FROM t"), "3\n");
}

// The printer takes psql's null string, unaligned rows, tuples only and expanded records; \o copies the output
// to a file and \timing adds each command's time.
TEST_F(PsqlScriptTest, OutputCommandsSetThePrinter)
{
    // The settings last until changed, so each is turned back before the next is tried: \a a
    // second time aligns again, and \x off comes before \gx, which expands one result alone. The
    // single failure is the unknown \pset option.
    run("output_commands", {"\\pset null '(null)'",
                            "SELECT NULL AS n;",
                            "\\a",
                            "\\f ';'",
                            "SELECT 1 AS a, 'x' AS b;",
                            "\\t on",
                            "SELECT 2 AS tuple;",
                            "\\t off",
                            "\\a",
                            "\\x",
                            "SELECT 3 AS d, 4 AS long_name;",
                            "\\x off",
                            "SELECT 5 AS e \\gx",
                            "\\pset nosuch 1",
                            "\\pset border 2",
                            "\\o " + path("out.txt"),
                            "SELECT 6 AS g;",
                            "\\o",
                            "\\timing on",
                            "SELECT 7 AS h;",
                            "\\timing off",
                            "SELECT 8 AS i;"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    // In an expanded record the names are padded to the longest, so d gets nine columns to match
    // long_name, while e stands alone in its record.
    EXPECT_THAT(log.lines, IsSupersetOf({"(null)", "a;b", "1;x", "2", "-[ RECORD 1 ]", "d         | 3", "long_name | 4",
                                         "e | 5", "\\pset: unknown option: nosuch", "Timing is on.", "Timing is off."}))
        << logText();
    EXPECT_THAT(log.lines, Not(Contains("tuple"))) << logText();
    const auto timed = std::count_if(log.lines.begin(), log.lines.end(),
                                     [](const std::string& line) { return line.starts_with("Time: "); });
    // Just the SELECT between \timing on and \timing off is timed.
    EXPECT_EQ(timed, 1) << logText();
    // The plain \o ends the copying, so the heading h of the next query must not be in the file.
    // The check looks for the letter anywhere, so nothing written between the two \o may contain
    // it.
    EXPECT_THAT(testsupport::readFile(folder_.filePath(QStringLiteral("out.txt"))).toStdString(),
                AllOf(HasSubstr("g\n-\n6\n"), Not(HasSubstr("h"))));
}

// The describe commands read the catalogue: \d of one relation its columns, the others the objects whose
// names match psql's pattern.
TEST_F(PsqlScriptTest, DescribeCommandsReadTheCatalogue)
{
    // The index comes from the PRIMARY KEY. The schema extra is not on the search path, so its
    // table is asked for by a pattern with the schema's name. In tw?ce the "?" stands for one
    // character, and the ";" after items is not part of the name. Just \d nosuch fails.
    run("describe_commands",
        {"CREATE SCHEMA extra;", "CREATE TABLE items (id int PRIMARY KEY, label text NOT NULL);",
         "CREATE TABLE extra.other (n int);", "CREATE VIEW item_view AS SELECT id FROM items;",
         "CREATE FUNCTION twice(x int) RETURNS int LANGUAGE sql AS 'SELECT 2 * x';", "\\d items;", "\\dt",
         "\\dt+ extra.*", "\\di", "\\dv item_*", "\\df tw?ce", "\\dn", "\\d nosuch", "\\d"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    // Parts of lines are enough here, because further columns may follow. The wide gap after items
    // fits a column as wide as item_view, as in the list of a plain \d, which holds both.
    for (const char* shown : {"label", "public items     table", "extra  other table", "public items_pkey index",
                              "public item_view view", "twice", "Did not find any relation named \"nosuch\"."})
        EXPECT_THAT(log.lines, Contains(HasSubstr(shown))) << logText();
}

// psql's forms: a trailing ';' is no part of the name, "-" keeps what the connection before had, and a
// connection string names what it changes.
TEST_F(PsqlScriptTest, ConnectTakesPsqlsForms)
{
    postgresDatabase("connect_form_b");
    const std::string port = std::to_string(PostgresServer::shared().port());
    // Each step uses another form and switches to the other database. The last one keeps the
    // database but names a user the server does not know, so it fails and ends the run.
    run("connect_form_a",
        {"\\c connect_form_b;", "SELECT current_database() AS first;", "\\connect connect_form_a - - " + port,
         "SELECT current_database() AS second;", "\\c 'host=127.0.0.1 dbname=connect_form_b port=" + port + "'",
         "SELECT current_database() AS third;", "\\c postgresql://127.0.0.1:" + port + "/connect_form_a",
         "SELECT current_database() AS fourth;", "\\c - nosuch_user", "\\echo not reached"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    // The names alternate so that a \connect without effect would show as a name repeated. Each is
    // read from the third line after the recorded query, past the heading and the rule.
    const std::vector<std::string> databases = {"connect_form_b", "connect_form_a", "connect_form_b", "connect_form_a"};
    std::vector<std::string> shown;
    for (std::size_t i = 0; i + 1 < log.lines.size(); ++i)
        if (log.lines[i].starts_with("SELECT current_database()"))
            shown.push_back(log.lines[i + 3].substr(log.lines[i + 3].find_first_not_of(' ')));
    EXPECT_EQ(shown, databases) << logText();
    EXPECT_THAT(log.lines, Contains(HasSubstr("nosuch_user")));
    EXPECT_THAT(log.lines, Not(Contains("not reached")));
}

// pg_dump's plain output, \restrict and COPY data among it, restores a copy that dumps as the source does.
TEST_F(PsqlScriptTest, APgDumpRestoresIntoAnEqualDatabase)
{
    PostgresServer& server = PostgresServer::shared();
    server.recreateDatabase("dump_source");
    // The data are picked to trip a reader of scripts: semicolons in a string, a comment and
    // function bodies, a tab, a line end and a backslash in one value, and a value that is itself
    // "\.", which the dump writes with its backslash doubled.
    server.query("dump_source",
                 "CREATE SEQUENCE ticket START 40;"
                 "CREATE TABLE customer (id int PRIMARY KEY, name text NOT NULL UNIQUE, note text);"
                 "CREATE TABLE orders (id int PRIMARY KEY DEFAULT nextval('ticket'), customer int REFERENCES customer,"
                 " total numeric(8,2) CHECK (total >= 0));"
                 "INSERT INTO customer VALUES (1, 'Ann', E'tab\\there\\nnew line \\\\ back'), (2, 'Bob', NULL),"
                 " (3, 'semi;colon', '\\.');"
                 "INSERT INTO orders (customer, total) VALUES (1, 9.5), (2, 0), (1, 12);"
                 "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 5;"
                 "CREATE FUNCTION order_count(c int) RETURNS bigint LANGUAGE sql AS $$ SELECT count(*) FROM orders "
                 "WHERE customer = c; $$;"
                 "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN NEW.total := NEW.total;"
                 " RETURN NEW; END $body$;"
                 "CREATE TRIGGER orders_touch BEFORE UPDATE ON orders FOR EACH ROW EXECUTE FUNCTION touch();"
                 "COMMENT ON TABLE customer IS 'who; buys';");
    // Dumps a database as text that can be compared with another dump.
    const auto dump = [&](const std::string& database) {
        std::string text =
            runProgramOrThrow({PostgresServer::binaries() + "pg_dump", "-h", server.socketFolder(), "-p",
                               std::to_string(server.port()), "-U", PostgresServer::superuser(), database});
        // Each dump has a key of its own on its \restrict and \unrestrict lines.
        std::string kept;
        std::size_t at = 0;
        while (at < text.size()) {
            // The last line may have no line end; find() then gives npos, which is cut to the
            // size, and at moves past it to end the loop.
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (!line.starts_with("\\restrict ") && !line.starts_with("\\unrestrict "))
                kept += line + '\n';
            at = end + 1;
        }
        return kept;
    };
    const std::string source = dump("dump_source");
    // Without COPY data in the dump the comparison below would pass without having tried what the
    // test is about.
    ASSERT_THAT(source, HasSubstr("FROM stdin;"));
    writeFile(folder_.filePath(QStringLiteral("dump.sql")),
              runProgramOrThrow({PostgresServer::binaries() + "pg_dump", "-h", server.socketFolder(), "-p",
                                 std::to_string(server.port()), "-U", PostgresServer::superuser(), "dump_source"})
                  .c_str());
    logOnAsPostgresSuperuser(session, postgresDatabase("dump_copy"));
    script.setOutput(&log);
    script.loadLinesFromFile(path("dump.sql"));
    // pg_dump writes no COMMIT, and the runner keeps work open until it gets one; without this
    // line the second dump would find an empty database. It is added after loading, which fills
    // Lines.
    script.Lines.push_back("COMMIT;");
    script.Execute();
    EXPECT_EQ(script.failedCommands(), 0) << logText();
    EXPECT_EQ(dump("dump_copy"), source);
}

}  // namespace
}  // namespace zeltorav::oracle
