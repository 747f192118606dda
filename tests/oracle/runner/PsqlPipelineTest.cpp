/*
 * Checks that sending commands ahead of their answers leaves a script's log and rows as they are
 * without it. runOn() runs a list of lines on a fresh database and returns the log and the counts,
 * rowsOf() reads back what was committed, and insertsFailingAt() builds long scripts with failures
 * at chosen places. The tests compare the pipelined run with the one-at-a-time run or with psql,
 * then look at the ways a run ends early: ON_ERROR_STOP, a requested stop and a lost connection.
 * The last test counts network turns through a proxy to show that Pipelining saves them.
 */
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtFiles.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"
#include "tests/support/SleepInterrupter.h"
#include "tests/support/TurnCountingProxy.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnAsPostgresSuperuser;
using testsupport::PostgresServer;
using testsupport::postgresDatabase;
using testsupport::runProgramOrThrow;
using testsupport::SleepInterrupter;
using testsupport::TurnCountingProxy;
using testsupport::writeFile;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// What a run leaves behind, copied out so that it outlives the session and script that runOn()
// destroys on return.
struct RunResult {
    std::vector<std::string> log;
    // Failed commands are counted in run as well: the stop at id 40 below gives failed 1 and run
    // 42.
    int failed = 0;
    int run = 0;
};

// Runs the lines on a fresh database of that name, commands sent ahead or one at a time.
RunResult runOn(const std::string& database, const std::vector<std::string>& lines, bool pipelining,
                const std::function<void(TOracleScript&)>& prepare = {}, bool logStatements = false)
{
    testsupport::ScriptRunFixture run;
    TOracleSession& session = run.session;
    TOracleScript& script = run.script;
    RecordingRunLog& log = run.log;
    session.Pipelining = pipelining;
    // The database is made before logging is set on it, and both come before the logon, so the log
    // covers the session from its first statement.
    const QString url = postgresDatabase(database);
    if (logStatements)
        PostgresServer::shared().logStatementsOf(database);
    logOnAsPostgresSuperuser(session, url);
    script.Lines = lines;
    // Called last before Execute(), when the lines and the logon are in place; an empty function
    // is skipped, since calling one throws std::bad_function_call.
    if (prepare)
        prepare(script);
    script.Execute();
    session.LogOff();
    return {log.lines, script.failedCommands(), script.commandsRun()};
}

// The text in table is pasted in after FROM, so it may be more than a name: a WHERE clause or a
// subquery with an alias work too. Ordering by the first column makes two results comparable as
// strings; no rows give an empty string, otherwise each row ends in a newline.
std::string rowsOf(const std::string& database, const std::string& table)
{
    return PostgresServer::shared().query(database, "SELECT * FROM " + table + " ORDER BY 1");
}

// INSERTs of ids 1..count into t, every one whose id the failing rule picks made to fail in turn by a
// duplicate key, a bad number, a missing column or a division by zero.
std::vector<std::string> insertsFailingAt(int count, const std::function<bool(int)>& failing)
{
    std::vector<std::string> lines{"CREATE TABLE t (id int PRIMARY KEY, v text);"};
    for (int id = 1; id <= count; ++id) {
        const std::string n = std::to_string(id);
        // The remainder picks the kind of failure: 100 repeats key 1, 101 puts 'x101' into an int,
        // 102 names a missing column, 103 divides by zero. The repeat fails only if row 1 went in,
        // so a rule that picks multiples of 4 must let id 1 succeed.
        if (!failing(id))
            lines.push_back("INSERT INTO t VALUES (" + n + ", 'row " + n + "');");
        else if (id % 4 == 0)
            lines.push_back("INSERT INTO t VALUES (1, 'again');");
        else if (id % 4 == 1)
            lines.push_back("INSERT INTO t VALUES ('x" + n + "', 'bad');");
        else if (id % 4 == 2)
            lines.push_back("UPDATE t SET nosuch = 1 WHERE id = " + n + ";");
        else
            lines.push_back("INSERT INTO t VALUES (" + n + ", (1 / 0)::text);");
    }
    // The INSERTs are one open transaction up to here; without this line none of their rows would
    // be left for rowsOf() to read.
    lines.push_back("COMMIT;");
    return lines;
}

struct MixedScript {
    const char* name;
    std::vector<std::string> lines;
    const char* table;  // what the run leaves committed
};

void PrintTo(const MixedScript& script, std::ostream* out)
{
    *out << script.name;
}

// The commands sent ahead write what they write one at a time, line for line, and leave the same rows.
class PipelineLogTest : public ::testing::TestWithParam<MixedScript> {};

TEST_P(PipelineLogTest, TheLogAndTheRowsAreThoseOfOneCommandAtATime)
{
    const MixedScript& script = GetParam();
    const RunResult alone = runOn("pipeline_alone", script.lines, false);
    const RunResult piped = runOn("pipeline_piped", script.lines, true);
    EXPECT_EQ(piped.log, alone.log);
    EXPECT_EQ(piped.failed, alone.failed);
    EXPECT_EQ(piped.run, alone.run);
    EXPECT_GT(alone.failed, 0) << "every script fails somewhere";
    EXPECT_EQ(rowsOf("pipeline_piped", script.table), rowsOf("pipeline_alone", script.table));
}

// The first script breaks up its INSERTs with client commands, queries, a savepoint of its own and
// a statement split over two lines, where output from different sources has to stay in order. The
// row 'never' stands behind EXIT and must not be inserted in either mode.
INSTANTIATE_TEST_SUITE_P(Scripts, PipelineLogTest,
                         ::testing::Values(MixedScript{"WorkQueriesClientCommandsAndExit",
                                                       {"REM the table",
                                                        "PROMPT starting",
                                                        "CREATE TABLE t (id serial PRIMARY KEY, v text UNIQUE);",
                                                        "INSERT INTO t (v) VALUES ('a');",
                                                        "INSERT INTO t (v) VALUES ('a');",
                                                        "INSERT INTO t (v) VALUES ('b');",
                                                        "DROP TABLE IF EXISTS nowhere;",
                                                        "INSERT INTO nowhere VALUES (1);",
                                                        "UPDATE t SET v = v || '!' WHERE v = 'b';",
                                                        "SELECT id, v FROM t ORDER BY id;",
                                                        "INSERT INTO t (v) VALUES ((1 / 0)::text);",
                                                        "INSERT INTO t (v) VALUES ('c'), ('d');",
                                                        "SET client_min_messages = notice;",
                                                        "DEALLOCATE ALL;",
                                                        "\\echo between",
                                                        "DELETE FROM t WHERE v = 'c';",
                                                        "INSERT INTO t (v) VALUES ('e') RETURNING id;",
                                                        "SELECT 1 +",
                                                        ";",
                                                        "CREATE INDEX t_v ON t (v);",
                                                        "ALTER TABLE t ADD COLUMN w int;",
                                                        "COMMENT ON TABLE t IS 'kept';",
                                                        "SAVEPOINT mine;",
                                                        "INSERT INTO t (v) VALUES ('f');",
                                                        "ROLLBACK TO SAVEPOINT mine;",
                                                        "INSERT INTO t (v, w) VALUES ('g', 'seven');",
                                                        "INSERT INTO t (v, w) VALUES ('g', 7);",
                                                        "COMMIT;",
                                                        "INSERT INTO t (v) VALUES ('h');",
                                                        "EXIT",
                                                        "INSERT INTO t (v) VALUES ('never');"},
                                                       "t"},
                                           MixedScript{"FailuresInARowAndAcrossSyncs",
                                                       insertsFailingAt(450,
                                                                        [](int id) {
                                                                            // Ids 99 to 103 fail one after another and go
                                                                            // through the four kinds: division, repeated key,
                                                                            // bad number, missing column, division again. 200
                                                                            // and 201 are a pair on their own, and 449 leaves
                                                                            // just one good INSERT before the COMMIT. That makes
                                                                            // 8 failures.
                                                                            return (id >= 99 && id <= 103) || id == 200
                                                                                   || id == 201 || id == 449;
                                                                        }),
                                                       "t"},
                                           MixedScript{"OnErrorStopEndsTheRunAtTheFailure",
                                                       [] {
                                                           std::vector<std::string> lines =
                                                               insertsFailingAt(60, [](int id) { return id == 40; });
                                                           lines.insert(lines.begin(), "\\set ON_ERROR_STOP on");
                                                           // Index 0 is now \set and 1 is CREATE TABLE, so this
                                                           // COMMIT goes in right behind the table. The table
                                                           // is then kept whatever happens to the INSERTs, and
                                                           // rowsOf() can read it after the run has stopped at
                                                           // id 40.
                                                           lines.insert(lines.begin() + 2, "COMMIT;");
                                                           return lines;
                                                       }(),
                                                       "t"}),
                         [](const ::testing::TestParamInfo<MixedScript>& info) {
                             return std::string(info.param.name);
                         });

// As psql leaves them with ON_ERROR_ROLLBACK: each failed statement undoes itself alone, and is reported once.
TEST(PipelineRollbackTest, EveryTwentyFifthFailingLeavesTheRowsPsqlLeaves)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // 100 of the 2500 ids fail, 25 of each kind: 25 is a bad number, 50 a missing column, 75 a
    // division by zero, 100 a repeated key, and so on around. That leaves 2400 rows.
    const std::vector<std::string> lines = insertsFailingAt(2500, [](int id) { return id % 25 == 0; });
    const QString file = folder.filePath(QStringLiteral("script.sql"));
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    writeFile(file, QByteArray::fromStdString(text));
    PostgresServer& server = PostgresServer::shared();
    server.recreateDatabase("rollback_psql");
    // ON_ERROR_ROLLBACK works only inside a transaction block, and psql commits each statement by
    // default, so -1 supplies the block. Failed statements do not make psql's exit status nonzero
    // as ON_ERROR_STOP is off, so they do not disturb the check of how the program ended.
    runProgramOrThrow({PostgresServer::binaries() + "psql", "-X", "-q", "-1", "-v", "ON_ERROR_ROLLBACK=on", "-h",
                       server.socketFolder(), "-p", std::to_string(server.port()), "-U", PostgresServer::superuser(),
                       "-d", "rollback_psql", "-f", file.toStdString()});

    const RunResult piped = runOn("rollback_piped", lines, true);
    EXPECT_EQ(piped.failed, 100);
    EXPECT_EQ(std::count_if(piped.log.begin(), piped.log.end(),
                            [](const std::string& line) { return line.starts_with("ERROR at line "); }),
              100);
    const std::string rows = rowsOf("rollback_piped", "t");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2400);
    EXPECT_EQ(rows, rowsOf("rollback_psql", "t"));
}

// The extended protocol takes one statement: a text of more fails whole, where psql would run each part.
TEST(PipelineRollbackTest, ACommandOfTwoStatementsFailsAndNothingOfItRuns)
{
    // The table is committed first so that the checks below can read it. The third entry holds a
    // CREATE FUNCTION, an INSERT and an END but goes to the server as one command, hence one
    // failure and not three.
    const RunResult piped = runOn("two_statements",
                                  {"CREATE TABLE t (n int);", "COMMIT;",
                                   "CREATE FUNCTION begin() RETURNS int LANGUAGE sql AS 'SELECT 1'; "
                                   "INSERT INTO t VALUES (1); END;",
                                   "COMMIT;"},
                                  true);
    EXPECT_EQ(piped.failed, 1);
    EXPECT_THAT(piped.log, Contains("ERROR:  cannot insert multiple commands into a prepared statement"));
    EXPECT_EQ(rowsOf("two_statements", "t"), "");
    EXPECT_EQ(PostgresServer::shared().query("two_statements", "SELECT count(*) FROM pg_proc WHERE proname = 'begin'"),
              "0\n");
}

// With ON_ERROR_STOP the commands the server skipped behind the failure are not sent again.
TEST(PipelineRollbackTest, AFailureThatStopsTheRunLeavesTheSkippedCommandsUnrun)
{
    std::vector<std::string> lines = insertsFailingAt(60, [](int id) { return id == 40; });
    lines.insert(lines.begin(), "\\set ON_ERROR_STOP on");
    const RunResult piped = runOn("pipeline_error_stop", lines, true, {}, true);
    EXPECT_EQ(piped.failed, 1);
    EXPECT_EQ(piped.run, 42) << "\\set, CREATE TABLE and the INSERTs up to the failed one";
    const std::vector<std::string> statements = PostgresServer::shared().loggedStatements("pipeline_error_stop");
    // Shows that the log was being written, without which the absence of id 41 would prove
    // nothing.
    EXPECT_THAT(statements, Contains("INSERT INTO t VALUES (39, 'row 39')"));
    EXPECT_THAT(statements, Not(Contains("INSERT INTO t VALUES (41, 'row 41')")))
        << ::testing::PrintToString(statements);
}

// A stop asked for while commands are in flight ends the run after the command whose outcome came last.
TEST(PipelineRollbackTest, AStopEndsTheRunAfterTheCommandWrittenLast)
{
    const std::vector<std::string> lines = insertsFailingAt(300, [](int) { return false; });
    const RunResult piped = runOn("pipeline_stop", lines, true, [](TOracleScript& script) {
        script.setProgress([&script](int run, int) {
            if (run == 10)
                script.requestStop();
        });
    });
    // CREATE TABLE and the INSERTs of 1 to 9 make 10, so the last command in the log is that of id
    // 9 although later ones may already have been sent.
    EXPECT_EQ(piped.run, 10);
    ASSERT_GE(piped.log.size(), 2U);
    EXPECT_EQ(piped.log.back(), "Script stopped after 10 commands; what it had not committed was rolled back.");
    EXPECT_EQ(piped.log[piped.log.size() - 3], "INSERT INTO t VALUES (9, 'row 9');");
    // The catalog is asked because the table itself was never committed; selecting from it would
    // be an error.
    EXPECT_EQ(rowsOf("pipeline_stop", "pg_tables WHERE tablename = 't'"), "");
}

TEST(PipelineRollbackTest, ALostConnectionEndsTheRunAtTheFirstCommandItFails)
{
    PostgresServer& server = PostgresServer::shared();
    testsupport::ScriptRunFixture run;
    TOracleSession& session = run.session;
    TOracleScript& script = run.script;
    RecordingRunLog& log = run.log;
    logOnAsPostgresSuperuser(session, postgresDatabase("pipeline_loss"));
    script.Lines = {"CREATE TABLE kept (id int);",
                    "INSERT INTO kept VALUES (1);",
                    "COMMIT;",
                    "INSERT INTO kept VALUES (2);",
                    "INSERT INTO kept SELECT 3 FROM pg_sleep(30);",
                    "INSERT INTO kept VALUES (4);"};
    SleepInterrupter interrupter(server, SleepInterrupter::Way::TerminateBackend);
    // The inner catch looks at the message and throws again so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                script.Execute();
            } catch (const std::runtime_error& error) {
                EXPECT_THAT(error.what(), AllOf(HasSubstr("was lost: "), HasSubstr("terminat")));
                throw;
            }
        },
        std::runtime_error);
    ASSERT_TRUE(interrupter.finish());
    // INSERT 4 may already be on its way when the backend dies, but it must not appear in the log.
    EXPECT_EQ(log.lines.back(), "INSERT INTO kept SELECT 3 FROM pg_sleep(30);") << ::testing::PrintToString(log.lines);
    EXPECT_THAT(log.lines, Not(Contains(HasSubstr("ERROR"))));
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(rowsOf("pipeline_loss", "kept"), "1\n");
}

// The client's round trips for a script of that many INSERTs after its table, counted between the logon and
// the logoff: each INSERT one round trip without Pipelining, command and savepoint in one message; none of
// its own with it.
TEST(RoundTripTest, EachCommandCostsOneRoundTripWithoutPipeliningAndNoneOfItsOwnWithIt)
{
    PostgresServer& server = PostgresServer::shared();
    const auto turnsFor = [&](int inserts, bool pipelining) {
        server.recreateDatabase("round_trips");
        const TurnCountingProxy proxy(server.port());
        testsupport::ScriptRunFixture run;
        TOracleSession& session = run.session;
        TOracleScript& script = run.script;
        RecordingRunLog& log = run.log;
        session.Pipelining = pipelining;
        // Logs on through the proxy's port; going straight to the server would leave its counter
        // unchanged.
        logOnAsPostgresSuperuser(session, QStringLiteral("postgresql://127.0.0.1:%1/round_trips").arg(proxy.port()));
        std::vector<std::string> lines{"CREATE TABLE t (id int);"};
        for (int id = 1; id <= inserts; ++id)
            lines.push_back("INSERT INTO t VALUES (" + std::to_string(id) + ");");
        lines.push_back("COMMIT;");
        script.setOutput(&log);
        script.Lines = lines;
        // Taken after the logon and, below, before LogOff(), so only the script's own turns are in
        // the difference.
        const long before = proxy.turns();
        script.Execute();
        const long turns = proxy.turns() - before;
        session.LogOff();
        EXPECT_EQ(script.failedCommands(), 0);
        EXPECT_EQ(rowsOf("round_trips", "(SELECT count(*) FROM t) c"), std::to_string(inserts) + "\n");
        return turns;
    };
    // Subtracting removes what both scripts share, such as CREATE TABLE and COMMIT: 20 more
    // INSERTs must cost exactly 20 more turns.
    EXPECT_EQ(turnsFor(40, false) - turnsFor(20, false), 20);
    // With Pipelining 20 more INSERTs may add one turn at most, not one each.
    EXPECT_LE(turnsFor(40, true) - turnsFor(20, true), 1);
}

}  // namespace
}  // namespace zeltorav::oracle
