// The real program in batch mode with --execute, its run log read from a pipe as it comes: the log reaches
// the reader while the run goes on, and runs of a load far beyond any test script end complete.
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using zeltorav::testsupport::ChildProcess;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::ProgramResult;

// AddressSanitizer holds freed memory back, so the resident set says nothing about what a run keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif

// What a load run's log holds, counted as it is read: nothing of it is kept but the last line.
struct LogSummary {
    long long lines = 0;
    long long created = 0;    // "1 row created." lines
    long long dataLines = 0;  // lines that are only digits and blanks
    std::size_t longest = 0;
    std::string last;
    std::string selected;  // the last "... rows selected." line
};

LogSummary readLog(ChildProcess& run)
{
    LogSummary summary;
    while (const std::optional<std::string> line = run.nextLine()) {
        ++summary.lines;
        summary.longest = std::max(summary.longest, line->size());
        if (*line == "1 row created.")
            ++summary.created;
        else if (!line->empty() && line->find_first_not_of(" 0123456789") == std::string::npos)
            ++summary.dataLines;
        else if (line->ends_with(" rows selected."))
            summary.selected = *line;
        summary.last = *line;
    }
    return summary;
}

long long sqliteCount(const std::filesystem::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    long long count = -1;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

class BatchRunTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(work_.path() / "files"); }

    // The program with --batch --execute on the script made of the three blocks, for each of count files.
    std::vector<std::string> command(const std::string& opening, const std::string& perFile, const std::string& closing,
                                     int count, const std::string& logon = "@sqlite:run.db")
    {
        for (int i = 0; i < count; ++i)
            work_.writeFile("files/" + std::to_string(i) + ".txt");
        work_.writeFile("begin.sql", opening);
        work_.writeFile("each.sql", perFile);
        work_.writeFile("end.sql", closing);
        return zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end", "end.sql",
                                "--execute", "--logon", logon});
    }

    static void report(const char* run, const ProgramResult& ending)
    {
        testing::Test::RecordProperty(std::string(run) + "_max_rss_kb", std::to_string(ending.maxResidentKilobytes));
        std::printf("%s: maximum resident set %ld KB\n", run, ending.maxResidentKilobytes);
    }

    TempDirectory work_;
};

TEST_F(BatchRunTest, TheLogReachesAPipeWhileACommandStillRuns)
{
    const std::string endless =
        "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c);";
    ChildProcess run(command(std::string("CREATE TABLE t (x INTEGER);\n").append(endless).append("\n"), "", "", 1),
                     {work_.path()});
    std::vector<std::string> seen;
    // The wait only ends a test that would otherwise hang; the line comes at once or never.
    while (const std::optional<std::string> line = run.nextLine(60000)) {
        seen.push_back(*line);
        if (*line == endless)
            break;
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), endless);
    EXPECT_TRUE(run.running()) << "the command never ends, so the program must still be running";
}

TEST_F(BatchRunTest, LoadTwoHundredThousandStatements)
{
    std::string perFile;
    for (int i = 0; i < 10; ++i)
        perFile.append("INSERT INTO t VALUES ('<nameExt>', ").append(std::to_string(i)).append(");\n");
    ChildProcess run(command("CREATE TABLE t (name TEXT, n INTEGER);\n", perFile, "COMMIT;\n", 20000), {work_.path()});
    const LogSummary log = readLog(run);
    const ProgramResult& ending = run.wait();
    report("statements", ending);
    EXPECT_EQ(ending.exitStatus, 0);
    EXPECT_EQ(log.created, 200000);
    EXPECT_EQ(log.last, "Done.");
    EXPECT_EQ(sqliteCount(work_.path() / "run.db", "SELECT count(*) FROM t"), 200000);
}

TEST_F(BatchRunTest, LoadTenMegabyteStatementsOnOneLineAndOverManyLines)
{
    const std::string oneLine(10'000'000, 'x');
    std::string manyLines;
    for (int i = 0; i < 150'000; ++i)
        manyLines.append(66, 'y').push_back('\n');
    std::string opening = "CREATE TABLE big (v TEXT);\n";
    opening.append("INSERT INTO big VALUES ('").append(oneLine).append("');\n");
    opening.append("INSERT INTO big VALUES ('").append(manyLines).append("');\n");
    opening.append("SELECT length(v) AS n FROM big ORDER BY rowid;\nCOMMIT;\n");
    ChildProcess run(command(opening, "", "", 1), {work_.path()});
    const LogSummary log = readLog(run);
    const ProgramResult& ending = run.wait();
    report("ten_megabytes", ending);
    EXPECT_EQ(ending.exitStatus, 0);
    EXPECT_EQ(log.created, 2);
    EXPECT_EQ(log.longest, oneLine.size() + std::string("INSERT INTO big VALUES ('');").size());
    EXPECT_EQ(log.last, "Done.");
    EXPECT_EQ(sqliteCount(work_.path() / "run.db", "SELECT sum(length(v)) FROM big"),
              (long long)(oneLine.size() + manyLines.size()));
}

TEST_F(BatchRunTest, LoadMillionRowQueries)
{
    struct Case {
        const char* run;
        const char* query;
        bool postgres;
    };
    const Case cases[] = {
        {"million_rows_sqlite",
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) SELECT x FROM c;", false},
        {"million_rows_postgresql", "SELECT x FROM generate_series(1, 1000000) x;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        std::string logon = "@sqlite:run.db";
        if (c.postgres) {
            PostgresServer& server = PostgresServer::shared();
            server.recreateDatabase("batch_load");
            logon = PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@"
                    + server.databaseUrl("batch_load");
        }
        ChildProcess run(command(std::string(c.query) + "\n", "", "", 1, logon), {work_.path()});
        const LogSummary log = readLog(run);
        const ProgramResult& ending = run.wait();
        report(c.run, ending);
        EXPECT_EQ(ending.exitStatus, 0);
        EXPECT_EQ(log.dataLines, 1000000);
        EXPECT_EQ(log.selected, "1000000 rows selected.");
        EXPECT_EQ(log.last, "Done.");
        // Rows are passed on as they are read: the run stays well below what keeping them would take.
        if (!underAddressSanitizer) {
            EXPECT_LT(ending.maxResidentKilobytes, 64 * 1024);
        }
    }
}

}  // namespace
