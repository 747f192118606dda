/*
 * Runs the program as a child process in batch mode against PostgreSQL and checks its exit status
 * and output when a command fails, the connection is lost or the logon fails. Each test writes its
 * own opening script through the fixture's run(), while the input files and the other two scripts
 * come from SetUp(). The first and last tests use the shared server, each with a database made
 * anew; the one that breaks connections has a server to itself.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SleepInterrupter.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::ProgramResult;
using zeltorav::testsupport::SilentServer;
using zeltorav::testsupport::SleepInterrupter;
using zeltorav::testsupport::runProgram;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// "zeltorav --batch --execute" on a PostgreSQL server of the test's own, which the test may stop.
class BatchDatabaseFaultTest : public testing::Test {
protected:
    void SetUp() override
    {
        work.writeFile("files/a.txt");
        work.writeFile("files/b.csv");
        work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\n");
        work.writeFile("end.sql", "COMMIT;\n");
    }

    ProgramResult run(const std::string& begin, const std::string& logon)
    {
        work.writeFile("begin.sql", begin);
        return runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                           "end.sql", "--execute", "--logon", logon}),
                          {work.path()});
    }

    TempDirectory work;
};

// psql's ON_ERROR_STOP: the first failed command ends the run, and the program ends with status 3.
TEST_F(BatchDatabaseFaultTest, OnErrorStopEndsTheRunAtTheFirstFailureWithStatusThree)
{
    PostgresServer& server = PostgresServer::shared();
    server.recreateDatabase("on_error_stop");
    // The table for the per-file inserts is created first, so the missing relation is the only
    // command meant to fail.
    const ProgramResult result =
        run("\\set ON_ERROR_STOP on\nCREATE TABLE files (name_ext text);\nINSERT INTO missing VALUES (1);\n",
            "postgres/" + PostgresServer::superuserPassword() + "@" + server.databaseUrl("on_error_stop"));
    EXPECT_EQ(result.exitStatus, 3) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "relation \"missing\" does not exist")) << result.out;
    // The failing command is an INSERT too, so the search has to name the files table to find only
    // the commands that come after it.
    EXPECT_FALSE(contains(result.out, "INSERT INTO files")) << "the commands after the failure ran: " << result.out;
}

TEST_F(BatchDatabaseFaultTest, ALostConnectionEndsTheRunWithStatusOneAndTheMessage)
{
    // Not the shared server, since two of the three ways stop it.
    PostgresServer server;
    const std::string logon = "postgres/" + PostgresServer::superuserPassword() + "@" + server.databaseUrl("faults");
    for (const SleepInterrupter::Way way : {SleepInterrupter::Way::TerminateBackend, SleepInterrupter::Way::StopFast,
                                            SleepInterrupter::Way::StopImmediate}) {
        SCOPED_TRACE(nameOf(way));
        server.recreateDatabase("faults");
        // Made before the run, which returns only when the program has ended: the interruption has
        // to come from outside while pg_sleep holds the connection.
        SleepInterrupter interrupter(server, way);

        // The COMMIT stands before the sleep so that the table outlasts the lost connection. The
        // per-file inserts come after the sleep and are not reached, which is why the count at the
        // end is 0.
        const ProgramResult result =
            run("CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nSELECT pg_sleep(30);\n", logon);
        ASSERT_TRUE(interrupter.finish()) << "the statement was never seen running: " << result.err << result.out;

        EXPECT_EQ(result.exitStatus, 1) << result.err;
        const std::string lost = "zeltorav: The connection to \"" + server.databaseUrl("faults") + "\" was lost: ";
        EXPECT_TRUE(contains(result.err, lost)) << result.err;
        // The log keeps what the run wrote, and after it only what the server said as it went.
        const std::string echo = "SELECT pg_sleep(30);\n";
        const std::size_t echoed = result.out.find(echo);
        ASSERT_NE(echoed, std::string::npos) << result.out;
        for (const std::string& line : zeltorav::testsupport::linesOf(result.out.substr(echoed + echo.size())))
            EXPECT_TRUE(line.starts_with("WARNING:  ")) << result.out;
        EXPECT_FALSE(contains(result.out, "ERROR") || contains(result.out, "Done.")) << result.out;
        EXPECT_FALSE(contains(result.out + result.err, PostgresServer::superuserPassword()));
        // Ending one backend leaves the server running. After the other two ways it has to be
        // started again, for the query below and for the next pass, which recreates the database.
        if (way != SleepInterrupter::Way::TerminateBackend)
            server.start();
        EXPECT_EQ(server.query("faults", "SELECT count(*) FROM files"), "0\n") << "the committed table stays";
    }
}

TEST_F(BatchDatabaseFaultTest, AFailedLogonEndsTheRunWithStatusOneAndTheDatabasesMessage)
{
    PostgresServer& server = PostgresServer::shared();
    server.recreateDatabase("faults");
    // Has to live through the loop, as the second case connects to its port and waits for an
    // answer in vain.
    const SilentServer silent;
    const struct {
        std::string logon;
        const char* message;
    } cases[] = {
        {"postgres/wrong-password@" + server.databaseUrl("faults"), "password authentication failed"},
        {"postgres/wrong-password@postgresql://127.0.0.1:" + std::to_string(silent.port()) + "/faults",
         "no answer within 10 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logon);
        const auto started = std::chrono::steady_clock::now();
        const ProgramResult result = run("CREATE TABLE files (name_ext VARCHAR(255));\n", c.logon);
        // The second case is expected to give up after 10 seconds, which leaves 5 for starting the
        // program and ending it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "the logon hung";

        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_TRUE(contains(result.err, "zeltorav: Cannot log on to ") && contains(result.err, c.message))
            << result.err;
        // Nothing may follow this line: a failed logon ends the run before the first command is
        // echoed.
        EXPECT_TRUE(result.out.ends_with("Executing script... \n")) << result.out;
        // The password is part of the logon given on the command line, so an error message that
        // repeated the logon whole would show it.
        EXPECT_FALSE(contains(result.out + result.err, "wrong-password"));
    }
}

}  // namespace
