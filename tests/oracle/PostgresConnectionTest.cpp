// PostgreSQL reached by libpq's own connection strings: URIs and keyword/value strings, libpq's environment
// and files, TLS, and several hosts.
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/LogOnError.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/TempDirectory.h"

#include <QSqlQuery>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnError;
using testsupport::LoopbackSocket;
using testsupport::PostgresServer;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string password = PostgresServer::superuserPassword();

// The server's word on the session: its database, user and application name.
std::string sessionFacts(TOracleSession& session)
{
    const std::string sql =
        "SELECT current_database() || '|' || current_user || '|' || current_setting('application_name')";
    QSqlQuery query = session.execute(sql, sqlKindOf(sql, Dialect::Psql));
    const std::string facts = query.next() ? query.value(0).toString().toStdString() : std::string("no row");
    session.finishCommand(query);
    return facts;
}

// Sets the environment variable, if one is named, for as long as it lives.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name)
    {
        if (name_)
            setenv(name_, value.c_str(), 1);
    }
    ~Environment()
    {
        if (name_)
            unsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
};

class PostgresConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PostgresServer& server = PostgresServer::shared();
        server.recreateDatabase("conn db");
        server.query("postgres",
                     "DROP ROLE IF EXISTS \"odd user\"; "
                     "CREATE ROLE \"odd user\" LOGIN PASSWORD 'p@ss/w:rd%?&=' SUPERUSER");
    }

    PostgresServer& server_ = PostgresServer::shared();
    std::string port_ = std::to_string(server_.port());
};

// Each text logs on with what it gives and what the logon string gives (user, password) and no more.
TEST_F(PostgresConnectionTest, EveryFormOfLibpqReachesTheServerWithItsOptions)
{
    TempDirectory files;
    files.writeFile("services", "[zt]\nhost=127.0.0.1\nport=" + port_ + "\ndbname=conn db\napplication_name=svc\n");
    files.writeFile("pgpass", "127.0.0.1:" + port_ + ":*:postgres:" + password + "\n");
    std::filesystem::permissions(files.path() / "pgpass", std::filesystem::perms::owner_read);
    const Environment serviceFile("PGSERVICEFILE", (files.path() / "services").string());
    const std::string closedPort = std::to_string(LoopbackSocket().port());
    const std::string socketFolder = server_.socketFolder();
    const std::string encodedSocketFolder = QUrl::toPercentEncoding(QString::fromStdString(socketFolder)).toStdString();
    const std::string oddPassword = "p%40ss%2Fw%3Ard%25%3F%26%3D";
    const struct {
        std::string user, password, database, facts;
        const char* variable = nullptr;
        std::string value = {};
    } cases[] = {
        {"", "",
         "postgresql://postgres:" + password + "@127.0.0.1:" + port_
             + "/conn%20db?application_name=x&sslmode=disable&connect_timeout=5",
         "conn db|postgres|x"},
        {"postgres", password, "postgres://127.0.0.1:" + port_ + "/conn%20db?application_name=y", "conn db|postgres|y"},
        {"", "", "postgresql://odd%20user:" + oddPassword + "@127.0.0.1:" + port_ + "/conn%20db", "conn db|odd user|"},
        {"", "", "postgresql://127.0.0.1:" + port_ + "/conn%20db?user=odd%20user&password=" + oddPassword,
         "conn db|odd user|"},
        // A Unix socket: the folder as a query item, and percent-encoded as the host.
        {"postgres", "", "postgresql:///conn%20db?host=" + socketFolder + "&port=" + port_, "conn db|postgres|"},
        {"postgres", "", "postgresql://" + encodedSocketFolder + ":" + port_ + "/conn%20db", "conn db|postgres|"},
        {"", "",
         "postgresql:host=127.0.0.1 port=" + port_ + " dbname='conn db' user=postgres password='" + password
             + "' application_name='a b'",
         "conn db|postgres|a b"},
        {"postgres", password, "postgresql:service=zt", "conn db|postgres|svc"},
        {"postgres", password, "postgresql://?service=zt&application_name=over", "conn db|postgres|over"},
        {"postgres", "",
         "postgresql://127.0.0.1:" + port_ + "/conn%20db?passfile=" + (files.path() / "pgpass").string(),
         "conn db|postgres|"},
        {"postgres", "", "postgresql://127.0.0.1:" + port_ + "/conn%20db", "conn db|postgres|", "PGPASSFILE",
         (files.path() / "pgpass").string()},
        {"postgres", password, "postgresql://127.0.0.1:" + port_ + "/conn%20db", "conn db|postgres|env", "PGAPPNAME",
         "env"},
        {"postgres", password, "postgresql:", "conn db|postgres|svc", "PGSERVICE", "zt"},
        // Failover: the first host refuses, the second takes the session.
        {"postgres", password,
         "postgresql://127.0.0.1:" + closedPort + ",127.0.0.1:" + port_ + "/conn%20db?target_session_attrs=read-write",
         "conn db|postgres|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        const Environment variable(c.variable, c.value);
        TOracleSession session;
        session.setLogon(QString::fromStdString(c.user), QString::fromStdString(c.password),
                         QString::fromStdString(c.database));
        ASSERT_EQ(logOnError(session), "");
        EXPECT_EQ(sessionFacts(session), c.facts);
    }
}

// What libpq refuses, it refuses with its own message, and no password of the text is shown in it.
TEST_F(PostgresConnectionTest, WhatLibpqRefusesIsRefusedWithItsMessage)
{
    const struct {
        std::string database, message;
    } cases[] = {
        {"postgresql://h/app?nosuch=1", "invalid URI query parameter: \"nosuch\""},
        {"postgresql:host", "missing \"=\" after \"host\""},
        {"postgresql:nosuch=1 password=s3cret", "invalid connection option \"nosuch\""},
        {"postgresql://u:s3cret%zz@h/app", "invalid percent-encoded token"},
        {"postgresql://127.0.0.1:" + port_ + "/conn%20db?sslmode=sometimes&password=s3cret",
         "invalid sslmode value: \"sometimes\""},
        {"postgresql://127.0.0.1:" + port_ + "/conn%20db?application_name=a;b", "';'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        TOracleSession session;
        session.setLogon(QStringLiteral("postgres"), QString(), QString::fromStdString(c.database));
        EXPECT_THAT(logOnError(session), AllOf(HasSubstr(c.message), Not(HasSubstr("s3cret"))));
        EXPECT_FALSE(session.Connected());
    }
}

struct ScriptOutcome {
    std::vector<std::string> log;
    int failed = 0;
};

ScriptOutcome runScript(TOracleSession& session, const std::vector<std::string>& lines,
                        const std::function<void(TOracleScript&)>& prepare = {})
{
    TOracleScript script(&session);
    RecordingRunLog log;
    script.setOutput(&log);
    script.Lines = lines;
    if (prepare)
        prepare(script);
    script.Execute();
    return {log.lines, script.failedCommands()};
}

// psql's \connect names another database of the same server: the text keeps everything else it gives.
TEST_F(PostgresConnectionTest, ConnectToAnotherDatabaseKeepsTheRestOfTheText)
{
    server_.recreateDatabase("conn_other");
    const std::string closedPort = std::to_string(LoopbackSocket().port());
    for (const std::string& database :
         {"postgresql://postgres:" + password + "@127.0.0.1:" + closedPort + ",127.0.0.1:" + port_
              + "/conn%20db?application_name=kept",
          "postgresql:host=127.0.0.1 port=" + port_ + " dbname='conn db' application_name=kept password=" + password}) {
        SCOPED_TRACE(database);
        TOracleSession session;
        session.setLogon(QStringLiteral("postgres"), QString(), QString::fromStdString(database));
        ASSERT_EQ(logOnError(session), "");
        const ScriptOutcome outcome =
            runScript(session, {"\\connect conn_other",
                                "SELECT current_database() || '|' || current_setting('application_name') AS facts;"});
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_THAT(outcome.log, ::testing::Contains(HasSubstr("conn_other|kept")));
    }
}

// TLS as libpq asks for it, with the commands sent ahead and one at a time; a root that did not sign the
// server's certificate fails the logon with libpq's word for it.
TEST(PostgresTlsTest, TlsAsAskedForPipelinedAndNot)
{
    PostgresServer server(true);
    server.recreateDatabase("tls");
    const std::string address = "postgresql://127.0.0.1:" + std::to_string(server.port()) + "/tls";
    const std::string verified = "?sslmode=verify-full&sslrootcert=";
    for (const bool pipelining : {true, false}) {
        for (const std::string& database : {address + "?application_name=x&sslmode=require&connect_timeout=5",
                                            address + verified + server.certificatePath()}) {
            SCOPED_TRACE(database + (pipelining ? " pipelined" : " one at a time"));
            server.query("tls", "DROP TABLE IF EXISTS t; CREATE TABLE t (n int)");
            TOracleSession session;
            session.Pipelining = pipelining;
            session.setLogon(QStringLiteral("postgres"), QString::fromStdString(password),
                             QString::fromStdString(database));
            ASSERT_EQ(logOnError(session), "");
            const ScriptOutcome outcome = runScript(
                session, {"INSERT INTO t VALUES (1);", "INSERT INTO t VALUES ('bad');", "INSERT INTO t VALUES (2);",
                          "COMMIT;", "SELECT ssl::text AS tls FROM pg_stat_ssl WHERE pid = pg_backend_pid();",
                          "SELECT current_setting('application_name') AS app;"});
            EXPECT_EQ(outcome.failed, 1);
            EXPECT_THAT(outcome.log, ::testing::Contains("true"));
            if (database.find("application_name=x") != std::string::npos) {
                EXPECT_THAT(outcome.log, ::testing::Contains("x"));
            }
            EXPECT_EQ(server.query("tls", "SELECT string_agg(n::text, ',' ORDER BY n) FROM t"), "1,2\n");
        }
    }
    TOracleSession session;
    session.setLogon(QStringLiteral("postgres"), QString::fromStdString(password),
                     QString::fromStdString(address + verified + server.unrelatedCertificatePath()));
    EXPECT_THAT(logOnError(session), HasSubstr("certificate verify failed"));
    EXPECT_FALSE(session.Connected());
}

// A write on a read-only server fails as any command does: the server's message, and the run goes on.
TEST_F(PostgresConnectionTest, AWriteOnAReadOnlyServerFailsAsOneCommand)
{
    server_.recreateDatabase("read_only");
    server_.query("read_only", "CREATE TABLE t (n int); INSERT INTO t VALUES (7)");
    server_.query("postgres", "ALTER DATABASE read_only SET default_transaction_read_only = on");
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelined" : "one at a time");
        TOracleSession session;
        session.Pipelining = pipelining;
        session.setLogon(QStringLiteral("postgres"), QString::fromStdString(password),
                         QString::fromStdString(server_.databaseUrl("read_only")));
        ASSERT_EQ(logOnError(session), "");
        const ScriptOutcome outcome =
            runScript(session, {"SELECT n FROM t;", "INSERT INTO t VALUES (8);", "SELECT n + 1 AS m FROM t;"});
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_THAT(outcome.log, ::testing::Contains(HasSubstr("cannot execute INSERT in a read-only transaction")));
        EXPECT_THAT(outcome.log, ::testing::Contains("8")) << "the run goes on after the failure";
    }
}

// The server's timeouts end the command with its message and the run goes on; one that ends the session
// ends the run as a lost connection, with what was committed before kept.
TEST_F(PostgresConnectionTest, ServerTimeoutsEndTheCommandOrTheSession)
{
    server_.recreateDatabase("timeouts");
    server_.query("timeouts", "CREATE TABLE t (n int)");
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelined" : "one at a time");
        TOracleSession holder;
        holder.setLogon(QStringLiteral("postgres"), QString::fromStdString(password),
                        QString::fromStdString(server_.databaseUrl("timeouts")));
        holder.LogOn();
        QSqlQuery lock = holder.execute("LOCK TABLE t", sqlKindOf("LOCK TABLE t", Dialect::Psql));
        holder.finishCommand(lock);

        TOracleSession session;
        session.Pipelining = pipelining;
        session.setLogon(QStringLiteral("postgres"), QString::fromStdString(password),
                         QString::fromStdString(server_.databaseUrl("timeouts")));
        session.LogOn();
        ScriptOutcome outcome =
            runScript(session, {"SET statement_timeout = 50;", "SELECT pg_sleep(5);", "RESET statement_timeout;",
                                "SET lock_timeout = 50;", "INSERT INTO t VALUES (1);", "SELECT 41 + 1 AS answer;"});
        EXPECT_EQ(outcome.failed, 2);
        EXPECT_THAT(outcome.log, ::testing::Contains(HasSubstr("canceling statement due to statement timeout")));
        EXPECT_THAT(outcome.log, ::testing::Contains(HasSubstr("canceling statement due to lock timeout")));
        EXPECT_THAT(outcome.log, ::testing::Contains(HasSubstr("42")));
        holder.rollback();

        // The script stays idle in its transaction while the run pauses after the SET.
        try {
            runScript(session,
                      {"INSERT INTO t VALUES (1);", "COMMIT;", "SET idle_in_transaction_session_timeout = 100;",
                       "INSERT INTO t VALUES (2);", "INSERT INTO t VALUES (3);", "COMMIT;"},
                      [](TOracleScript& script) {
                          script.setProgress([](int done, int) {
                              if (done == 3)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(500));
                          });
                      });
            ADD_FAILURE() << "the run went on after the server closed the session";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("was lost"), HasSubstr("idle-in-transaction timeout")));
        }
        EXPECT_FALSE(session.Connected());
        EXPECT_EQ(server_.query("timeouts", "SELECT string_agg(n::text, ',') FROM t"), "1\n");
        server_.query("timeouts", "TRUNCATE t");
    }
}

}  // namespace
}  // namespace zeltorav::oracle
