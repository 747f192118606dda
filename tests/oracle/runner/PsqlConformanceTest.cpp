/*
 * Holds the script runner to psql as the reference. One script file is run by the real psql and
 * then twice by TOracleScript, with Pipelining on and off, each time on a database of its own
 * whose statements the server logs. scriptStatements() strips from those logs what the clients add
 * for themselves, and what is left must be equal in text and order. Results and messages are not
 * compared, so a script may fail on purpose as long as both sides send the same.
 */
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtFiles.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnAsPostgresSuperuser;
using testsupport::PostgresServer;
using testsupport::postgresDatabase;
using testsupport::runProgram;
using testsupport::writeFile;

// One test case. The pointers refer to string literals, so copies made by the test framework stay
// valid.
struct PsqlScript {
    // Becomes the last part of the test's name through the lambda at the end, so it must be unique
    // here and made of letters, digits or underscores.
    const char* name;
    // Written to the file as it stands, COPY data and backslash commands included; it ends at the
    // first null character.
    const char* text;
};

// Found by GoogleTest through the argument's namespace; a failure then names the script instead of
// showing raw bytes or pointers.
void PrintTo(const PsqlScript& script, std::ostream* out)
{
    *out << script.name;
}

// What both clients send for their own ends: psql's savepoint around each command with ON_ERROR_ROLLBACK,
// the session's savepoint bookkeeping, and what
// Qt's driver asks when it connects and the session's probe of a live connection. A statement goes without the ';' psql
// sends with it and the blanks before it (psql keeps those a backslash command left in its buffer).
std::vector<std::string> scriptStatements(const std::vector<std::string>& logged)
{
    // Compared as whole statements after trimming, so "SELECT 1" is dropped while "SELECT 1 AS x"
    // and "SELECT 1 / 0" stay. A script whose own statement equals one of these loses it from both
    // lists, and the test then says nothing about it.
    static const std::vector<std::string> driverOwn = {
        "SELECT version()",           "SELECT '\\\\' x", "SET CLIENT_ENCODING TO 'UNICODE'", "SET DATESTYLE TO 'ISO'",
        "SET bytea_output TO escape", "SELECT 1"};
    std::vector<std::string> statements;
    // A copy, because the trimming below changes it.
    for (std::string statement : logged) {
        // For instance "COMMIT;" becomes "COMMIT", and the "SELECT 1 AS x " that stands before
        // \gset loses its blank. Blanks at the front or inside are left and must match. The
        // emptiness test comes first since back() on an empty string is undefined.
        while (!statement.empty()
               && (statement.back() == ';' || statement.back() == ' ' || statement.back() == '\n'
                   || statement.back() == '\t'))
            statement.pop_back();
        // The session opens its transaction and sets its first savepoint in one message. Reducing
        // that to BEGIN has to come before the filter, which would otherwise drop the whole text
        // for its savepoint name while psql's separate BEGIN stayed in the other list.
        if (statement == "BEGIN;SAVEPOINT zeltorav_command")
            statement = "BEGIN";
        // The savepoint names are looked for anywhere in the text, which covers SAVEPOINT, RELEASE
        // and ROLLBACK TO alike.
        if (statement.find("pg_psql_temporary_savepoint") != std::string::npos
            || statement.find("zeltorav_command") != std::string::npos
            || std::find(driverOwn.begin(), driverOwn.end(), statement) != driverOwn.end())
            continue;
        // Order and repeats are kept, so a statement sent twice or too early shows up as a
        // difference.
        statements.push_back(statement);
    }
    return statements;
}

// psql with AUTOCOMMIT off and ON_ERROR_ROLLBACK on works as the session does: nothing committed until the
// script commits, and a failed command undoes only itself. The server must get the same statements from both.
class PsqlConformanceTest : public ::testing::TestWithParam<PsqlScript> {};

TEST_P(PsqlConformanceTest, TheServerGetsWhatPsqlSends)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("script.sql"));
    writeFile(file, GetParam().text);
    PostgresServer& server = PostgresServer::shared();

    // The database has to exist and be logged before psql connects, or its first statements would
    // be absent from the reference.
    postgresDatabase("conformance_psql");
    server.logStatementsOf("conformance_psql");
    // -X keeps a user's psqlrc out of the reference, and -f makes psql read the same file the
    // runner loads. The exit status is not looked at: psql returns a nonzero one when
    // ON_ERROR_STOP ends a script, as in OnErrorStop.
    runProgram({PostgresServer::binaries() + "psql", "-X", "-q", "-h", server.socketFolder(), "-p",
                std::to_string(server.port()), "-U", PostgresServer::superuser(), "-d", "conformance_psql", "-v",
                "AUTOCOMMIT=off", "-v", "ON_ERROR_ROLLBACK=on", "-f", file.toStdString()});

    const std::vector<std::string> sent = scriptStatements(server.loggedStatements("conformance_psql"));
    // Without this, two empty lists would compare equal if logging did not work.
    ASSERT_FALSE(sent.empty());
    // Sending commands ahead may change when they travel but not which ones or in what order, so
    // both modes are held to the same list.
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "pipelined" : "one at a time");
        // The server's log keeps what was logged before, so each run has a database of its own.
        const std::string name = pipelining ? "conformance_zeltorav" : "conformance_alone";
        const QString database = postgresDatabase(name);
        server.logStatementsOf(name);
        testsupport::ScriptRunFixture run;
        TOracleSession& session = run.session;
        TOracleScript& script = run.script;
        RecordingRunLog& log = run.log;
        session.Pipelining = pipelining;
        logOnAsPostgresSuperuser(session, database);
        // Read from the file rather than split here, so the runner's own handling of lines is
        // tested as well.
        script.loadLinesFromFile(file.toStdString());
        script.Execute();
        // Logged off before the log is read, so the list covers the whole session, as it does for
        // psql.
        session.LogOff();
        EXPECT_EQ(scriptStatements(server.loggedStatements(name)), sent) << ::testing::PrintToString(log.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OwnScripts, PsqlConformanceTest,
    ::testing::Values(PsqlScript{"FunctionsDoBlocksAndDollarQuotes",
                                 "SET client_min_messages=warning;\n"
                                 "CREATE TABLE t (n int, v text);\n"
                                 "CREATE FUNCTION add_row(x int) RETURNS void LANGUAGE plpgsql AS $fn$\n"
                                 "BEGIN\n"
                                 "  INSERT INTO t VALUES (x, $$it's; $body$ here$$);\n"
                                 "END\n"
                                 "$fn$;\n"
                                 "DO $$ BEGIN PERFORM add_row(1); END $$;\n"
                                 "SELECT add_row(2); SELECT count(*) FROM t;\n"
                                 "\\echo between\n"
                                 "SELECT E'a\\';b' AS escaped, 'c;d' AS plain;\n"
                                 "COMMIT;\n"
                                 "VACUUM t;\n"
                                 "SET search_path TO public, pg_catalog;\n"
                                 "SELECT current_setting('search_path');\n"},
                      PsqlScript{"CopyAndTransactions",
                                 "CREATE TABLE c (a int, b text);\n"
                                 "COPY c FROM stdin;\n"
                                 "1\tone\n"
                                 "2\t\\N\n"
                                 "\\.\n"
                                 "COPY c TO STDOUT;\n"
                                 "SAVEPOINT s;\n"
                                 "INSERT INTO c VALUES (3, 'x');\n"
                                 "ROLLBACK TO SAVEPOINT s;\n"
                                 "SELECT nosuch;\n"
                                 "INSERT INTO c VALUES (4, 'y');\n"
                                 "COMMIT;\n"
                                 "BEGIN;\n"
                                 "INSERT INTO c VALUES (5, 'z');\n"
                                 "END;\n"
                                 "CREATE DATABASE conformance_made;\n"
                                 "DROP DATABASE conformance_made;\n"
                                 "PREPARE TRANSACTION 'nothing';\n"
                                 "INSERT INTO c VALUES (6, 'w');\n"
                                 "PREPARE TRANSACTION 'six';\n"
                                 "COMMIT PREPARED 'six';\n"},
                      PsqlScript{"OnErrorStop",
                                 "\\set ON_ERROR_STOP on\n"
                                 "CREATE TABLE s (a int);\n"
                                 "INSERT INTO s VALUES (1);\n"
                                 "SELECT 1 / 0;\n"
                                 "INSERT INTO s VALUES (2);\n"},
                      PsqlScript{"RefusedCopy",
                                 "CREATE TABLE g (a int, b int GENERATED ALWAYS AS (a * 2) STORED);\n"
                                 "COPY g (a, b) FROM stdin;\n"
                                 "INSERT INTO g (a) VALUES (1);\n"
                                 "SELECT count(*) FROM g;\n"
                                 "CREATE TABLE later (n int);\n"
                                 "COMMIT;\n"},
                      PsqlScript{"BackslashCommandsAfterSql",
                                 "CREATE TABLE b (n int) \\echo still open\n"
                                 ";\n"
                                 "SELECT 1 AS x \\gset\n"
                                 "INSERT INTO b VALUES (:x) \\g\n"
                                 "\\g\n"
                                 "SELECT count(*) FROM b \\gx\n"
                                 "INSERT INTO b VALUES (2) \\; INSERT INTO b VALUES (3);\n"
                                 "SELECT 'a\\;b', 1 \\:x AS colon;\n"
                                 "SELECT 4 \\r\n"
                                 "COMMIT;\n"},
                      PsqlScript{"VariablesAndConditionals",
                                 "\\set n 5\n"
                                 "\\set s 'it''s' ' ' \\\\\n"
                                 "\\set t v\n"
                                 "CREATE TABLE :t (n int, s text);\n"
                                 "INSERT INTO :\"t\" VALUES (:n, :'s');\n"
                                 "INSERT INTO v VALUES (:n::int + 1, ':n');\n"
                                 "\\if :{?n}\n"
                                 "  INSERT INTO v VALUES (1, 'set');\n"
                                 "  \\if no\n"
                                 "    INSERT INTO v VALUES (-1, 'nested');\n"
                                 "  \\endif\n"
                                 "\\elif true\n"
                                 "  INSERT INTO v VALUES (-2, 'elif');\n"
                                 "\\else\n"
                                 "  INSERT INTO v VALUES (-3, 'else');\n"
                                 "\\endif\n"
                                 "\\unset n\n"
                                 "\\if :{?n}\n"
                                 "  SELECT nosuch;\n"
                                 "\\else\n"
                                 "  SELECT :'n' AS unset;\n"
                                 "\\endif\n"
                                 "SELECT count(*) AS c FROM v \\gset\n"
                                 "\\if :c\n"
                                 "  COMMIT;\n"
                                 "\\endif\n"},
                      PsqlScript{"UnicodeStringsWithoutStandardStrings",
                                 "SET standard_conforming_strings = off;\n"
                                 "SELECT U&'\\' AS u; SELECT 2 AS two;\n"
                                 "SELECT 'a\\';b' AS escaped;\n"
                                 "SET standard_conforming_strings = on;\n"
                                 "SELECT U&'d\\0061t\\+000061' AS data;\n"},
                      PsqlScript{"ClientCopy",
                                 "CREATE TABLE c (a int, b text);\n"
                                 "\\copy c (a, b) from stdin\n"
                                 "1\tone\n"
                                 "\\.\n"
                                 "\\copy c from stdin with (format csv)\n"
                                 "2,two\n"
                                 "\\.\n"
                                 "\\copy (select a, b from c order by a) to stdout\n"
                                 "\\copy c to stdout csv header\n"
                                 "\\copy nosuch from stdin\n"
                                 "SELECT count(*) FROM c;\n"
                                 "COMMIT;\n"},
                      PsqlScript{"CopiesAmongStatementsSentTogether",
                                 "CREATE TABLE j (n int);\n"
                                 "SELECT 0 \\; COPY j FROM stdin \\; COPY j FROM stdin \\; SELECT 1;\n"
                                 "1\n"
                                 "\\.\n"
                                 "2\n"
                                 "\\.\n"
                                 "COPY (SELECT 3) TO stdout \\; SELECT 1 / 0;\n"
                                 "COPY nosuch FROM stdin;\n"
                                 "INSERT INTO j VALUES (4);\n"
                                 "\\copy j to stdout\n"
                                 "\\copy (SELECT \"n\", 'a''b'||n FROM j WHERE n>1) TO stdout\n"
                                 "COMMIT;\n"},
                      PsqlScript{"ConnectForms",
                                 "CREATE TABLE k (n int);\n"
                                 "COMMIT;\n"
                                 "\\c -\n"
                                 "INSERT INTO k VALUES (1);\n"
                                 "COMMIT;\n"
                                 "\\connect - -;\n"
                                 "SELECT count(*) FROM k;\n"}),
    [](const ::testing::TestParamInfo<PsqlScript>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltorav::oracle
