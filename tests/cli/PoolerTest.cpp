// The program in batch mode through a real pgbouncer: a pooler hands each transaction whatever server
// connection is free and may reset it in between, so nothing a run keeps may outlive a transaction.
#include "tests/support/ChildProcess.h"
#include "tests/support/PgBouncer.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zeltorav::testsupport::ChildProcess;
using zeltorav::testsupport::PgBouncer;
using zeltorav::testsupport::PoolSettings;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::ProgramResult;

// Twice the two connections of the transaction pools, so runs have to share them. The session
// pools get one connection for each run, because a session holds its server connection until the
// client leaves.
constexpr int runsAtOnce = 4;
constexpr int entries = 40;

// The result, t0 to t3, names the run's table and also its block files and its script.
std::string tableOf(int run)
{
    return std::string("t").append(std::to_string(run));
}

// Runs at once, each committing after every entry into a table of its own, store every row whichever server
// connection each transaction gets and whatever the pooler ran on it before.
TEST(PoolerTest, RunsAtOnceOverASmallPoolStoreEveryRow)
{
    PostgresServer& server = PostgresServer::shared();
    const struct {
        const char* name;
        PoolSettings pool;
    } pools[] = {
        {"transaction pooling, DISCARD ALL", {"transaction", 2, "DISCARD ALL"}},
        {"transaction pooling, no reset", {"transaction", 2, ""}},
        {"session pooling, DISCARD ALL", {"session", runsAtOnce, "DISCARD ALL"}},
        {"session pooling, no reset", {"session", runsAtOnce, ""}},
    };
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    // The names 0.txt to 39.txt all differ, so the number of distinct names stored tells how many
    // entries arrived.
    for (int i = 0; i < entries; ++i)
        work.writeFile("files/" + std::to_string(i) + ".txt");
    for (int run = 0; run < runsAtOnce; ++run) {
        const std::string table = tableOf(run);
        // The table is committed at once, because the next transaction may run on another server
        // connection, which sees just what has been committed.
        work.writeFile("begin" + table + ".sql", "CREATE TABLE " + table + " (name text);\nCOMMIT;\n");
        work.writeFile("each" + table + ".sql", "INSERT INTO " + table + " VALUES ('<nameExt>');\nCOMMIT;\n");
    }
    for (const auto& pool : pools) {
        // Lives for both pipeline modes of its pool settings and ends before the next settings are
        // tried.
        const PgBouncer bouncer(server, pool.pool);
        for (const bool pipeline : {true, false}) {
            SCOPED_TRACE(std::string(pool.name) + (pipeline ? ", pipelined" : ", --no-pipeline"));
            // The runs of each mode create the same tables again, so each mode needs an empty
            // database.
            server.recreateDatabase("pooled");
            std::vector<std::unique_ptr<ChildProcess>> runs;
            for (int run = 0; run < runsAtOnce; ++run) {
                const std::string table = tableOf(run);
                // The runs share a working directory, so each one gets its own blocks and writes
                // its own script.
                std::vector<std::string> arguments{"--batch",
                                                   "--begin",
                                                   "begin" + table + ".sql",
                                                   "--on-file",
                                                   "each" + table + ".sql",
                                                   "--out",
                                                   table + ".sql",
                                                   "--execute",
                                                   "--logon",
                                                   PostgresServer::superuser() + "/"
                                                       + PostgresServer::superuserPassword() + "@"
                                                       + bouncer.databaseUrl("pooled")};
                if (!pipeline)
                    arguments.push_back("--no-pipeline");
                // The runs are started here and waited for in a second loop; waiting here would
                // run them one after another and they would not compete for the pool.
                runs.push_back(std::make_unique<ChildProcess>(zeltoravCommand(arguments),
                                                              zeltorav::testsupport::ProgramOptions{work.path()}));
            }
            for (int run = 0; run < runsAtOnce; ++run) {
                const ProgramResult& ending = runs[run]->wait();
                EXPECT_EQ(ending.exitStatus, 0) << ending.output();
                EXPECT_EQ(ending.output().find("ERROR"), std::string::npos) << ending.output();
                // Asks the server itself, not the pooler. Counting distinct names means that a row
                // stored twice cannot make up for a lost one.
                EXPECT_EQ(server.query("pooled", "SELECT count(DISTINCT name) FROM " + tableOf(run)),
                          std::to_string(entries) + "\n");
            }
        }
    }
}

}  // namespace
