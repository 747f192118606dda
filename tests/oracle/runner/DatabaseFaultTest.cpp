/*
 * Provokes connection trouble against a real PostgreSQL server and checks what the script run and
 * the session make of it. A backend killed in the middle of a statement must end Execute() with an
 * exception, while a statement that merely fails is logged and the run continues. A transaction
 * the server has aborted still counts as connected, and a logon to a silent port must give up in
 * bounded time. The loss and logon cases go through a PostgreSQL URL and then an ODBC data source,
 * since both must behave alike.
 */
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SleepInterrupter.h"

#include <QSqlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnAsPostgresSuperuser;
using testsupport::OdbcDataSource;
using testsupport::PostgresServer;
using testsupport::postgresDatabase;
using testsupport::SilentServer;
using testsupport::SleepInterrupter;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

TEST(ConnectionLossTest, ALostConnectionStopsTheScriptAtTheCommandItFailed)
{
    PostgresServer& server = PostgresServer::shared();
    server.recreateDatabase("loss_test");
    OdbcDataSource::shared().addPostgres("LossPg", server.port(), "loss_test");
    for (const std::string& database : {server.databaseUrl("loss_test"), std::string("odbc:LossPg")}) {
        SCOPED_TRACE(database);
        // Both passes share one database, so the table is made afresh here; otherwise the row 1
        // committed in the first pass would still be there and the second would read "1,1".
        server.query("loss_test", "DROP TABLE IF EXISTS kept; CREATE TABLE kept (id INTEGER)");
        testsupport::ScriptRunFixture run;
        TOracleSession& session = run.session;
        TOracleScript& script = run.script;
        RecordingRunLog& log = run.log;
        logOnAsPostgresSuperuser(session, fromStd(database));
        // Row 1 is committed before the loss and row 2 is not, so the server drops row 2 with the
        // connection. The lines behind the sleep show whether the run went on: the bad SELECT
        // would add an ERROR to the log.
        script.Lines = {"INSERT INTO kept VALUES (1);",
                        "COMMIT;",
                        "INSERT INTO kept VALUES (2);",
                        "SELECT pg_sleep(30);",
                        "INSERT INTO kept VALUES (3);",
                        "SELECT no_such_column;",
                        "COMMIT;"};

        // Set up before Execute(), which blocks in the sleep and leaves this thread no chance to
        // end the backend.
        SleepInterrupter interrupter(server, SleepInterrupter::Way::TerminateBackend);
        try {
            script.Execute();
            ADD_FAILURE() << "the run went on after the connection was lost";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("The connection to \"" + database + "\" was lost: "),
                                            HasSubstr("terminat"), Not(HasSubstr("Pg-test-4711"))));
        }
        ASSERT_TRUE(interrupter.finish()) << "the statement was never seen running";

        EXPECT_EQ(log.lines.back(), "SELECT pg_sleep(30);") << ::testing::PrintToString(log.lines);
        EXPECT_THAT(log.lines, Not(Contains(HasSubstr("ERROR")))) << ::testing::PrintToString(log.lines);
        EXPECT_FALSE(session.Connected());
        EXPECT_EQ(server.query("loss_test", "SELECT string_agg(id::text, ',') FROM kept"), "1\n")
            << "the committed row stays, the rest is not kept";
        session.LogOn();
        EXPECT_TRUE(session.Connected()) << "the session logs on again";
    }
}

TEST(ConnectionLossTest, AFailedCommandOnALiveConnectionIsReportedAndTheRunGoesOn)
{
    testsupport::ScriptRunFixture run;
    TOracleSession& session = run.session;
    TOracleScript& script = run.script;
    RecordingRunLog& log = run.log;
    logOnAsPostgresSuperuser(session, postgresDatabase("live_test"));
    // A failed COMMIT ends the transaction; the probe after it must not take that for a lost connection.
    script.Lines = {"CREATE TABLE t (id INTEGER PRIMARY KEY DEFERRABLE INITIALLY DEFERRED);",
                    "COMMIT;",
                    "INSERT INTO t VALUES (1);",
                    "INSERT INTO t VALUES (1);",
                    "COMMIT;",
                    "SELECT missing;",
                    "INSERT INTO t VALUES (2);",
                    "COMMIT;"};

    // The key is deferred, so the second INSERT of 1 passes and the duplicate surfaces at COMMIT,
    // which takes both rows with it. That is one failure, SELECT missing is the second, and only
    // row 2 is left to be committed.
    script.Execute();

    EXPECT_EQ(script.failedCommands(), 2) << ::testing::PrintToString(log.lines);
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(PostgresServer::shared().query("live_test", "SELECT string_agg(id::text, ',') FROM t"), "2\n");
}

TEST(ConnectionLossTest, ALiveConnectionInAnAbortedTransactionCountsAsConnected)
{
    TOracleSession session;
    logOnAsPostgresSuperuser(session, postgresDatabase("aborted_test"));
    // Leaves a transaction open, which the refused SELECT 1 below confirms: with each statement in
    // a transaction of its own it would succeed.
    session.execute("SELECT 1", sqlKindOf("SELECT 1", Dialect::Psql));
    // Outside the session's own undo of a failed command: the server refuses everything until a rollback.
    EXPECT_FALSE(QSqlQuery(session.connection()).exec(QStringLiteral("SELECT no_such_column")));
    EXPECT_FALSE(QSqlQuery(session.connection()).exec(QStringLiteral("SELECT 1")));

    EXPECT_TRUE(session.Connected());
    EXPECT_NO_THROW(session.endIfConnectionLost(QStringLiteral("refused")));
    EXPECT_TRUE(session.Connected());
}

TEST(LogonTimeoutTest, AServerThatDoesNotAnswerIsGivenUpWithAMessage)
{
    const SilentServer silent;
    OdbcDataSource::shared().addPostgres("SilentPg", silent.port(), "app");
    const std::string url = "postgresql://127.0.0.1:" + std::to_string(silent.port()) + "/app";
    for (const std::string& database : {url, std::string("odbc:SilentPg")}) {
        SCOPED_TRACE(database);
        TOracleSession session;
        session.setLogon(QStringLiteral("app"), QStringLiteral("s3cret"), fromStd(database));
        const auto started = std::chrono::steady_clock::now();
        // Stays empty if LogOn() returns without throwing, and then the match on the message
        // fails.
        std::string message;
        try {
            session.LogOn();
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        const auto waited = std::chrono::steady_clock::now() - started;

        // The session's limit is 10 seconds by its message; 5 more are allowed for a slow machine.
        EXPECT_LT(waited, std::chrono::seconds(15)) << "the logon hung";
        EXPECT_THAT(message, AllOf(HasSubstr("Cannot log on to \"" + database + "\""),
                                   HasSubstr("no answer within 10 seconds"), Not(HasSubstr("s3cret"))));
        EXPECT_FALSE(session.Connected());
    }
}

}  // namespace
}  // namespace zeltorav::oracle
