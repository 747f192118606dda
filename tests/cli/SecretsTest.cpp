#include "tests/support/ChildProcess.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using zeltorav::testsupport::ChildProcess;
using zeltorav::testsupport::OdbcDataSource;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::runProgram;

const std::string password = "Pw-4711";

// Every file under the folder that holds the text.
std::vector<fs::path> filesHolding(const TempDirectory& folder, const std::string& text)
{
    std::vector<fs::path> holding;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (entry.is_regular_file()
            && folder.readFile(fs::relative(entry.path(), folder.path()).string()).find(text) != std::string::npos)
            holding.push_back(entry.path());
    }
    return holding;
}

class PasswordOnTheCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.writeFile("files/a.txt");
        ASSERT_EQ(mkfifo((work.path() / "wait.sql").c_str(), 0600), 0);
    }

    TempDirectory work;
};

TEST_F(PasswordOnTheCommandLine, BatchBlanksItInTheProcessListAsSoonAsTheArgumentsAreRead)
{
    const struct {
        std::vector<std::string> logon;
        std::vector<std::string> shown;
        int status;
    } cases[] = {
        {{"--logon", "scott/Pw-4711@sqlite:run.db"}, {"--logon", "scott/*******@sqlite:run.db"}, 0},
        {{"--logon=scott/Pw-4711@sqlite:run.db"}, {"--logon=scott/*******@sqlite:run.db"}, 0},
        {{"uSERiD=scott/Pw-4711@sqlite:run.db"}, {"uSERiD=scott/*******@sqlite:run.db"}, 0},
        {{"--logon", "app/Pw-4711@postgresql://app:Pw-4711@127.0.0.1:1/app"},
         {"--logon", "app/*******@postgresql://app:*******@127.0.0.1:1/app"},
         1},
        {{"--logon", "@postgresql:host=127.0.0.1 port=1 password='Pw-4711'"},
         {"--logon", "@postgresql:host=127.0.0.1 port=1 password=*********"},
         1},
        {{"--logon", "@postgresql://127.0.0.1:1/app?pass%77ord=Pw%2D4711"},
         {"--logon", "@postgresql://127.0.0.1:1/app?pass%77ord=*********"},
         1},
    };
    for (const auto& c : cases) {
        fs::remove(work.path() / "run.db");
        std::vector<std::string> arguments{"--batch", "--end", "wait.sql", "--execute"};
        arguments.insert(arguments.end(), c.logon.begin(), c.logon.end());
        ChildProcess program(zeltoravCommand(arguments), {work.path()});

        // The program reads the closing block from the pipe after its arguments, before any other work.
        program.feedPipe(work.path() / "wait.sql", "COMMIT;\n");
        std::vector<std::string> expected{ZELTORAV_PROGRAM, "--batch", "--end", "wait.sql", "--execute"};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(program.processListArguments(), expected);

        EXPECT_EQ(program.wait().exitStatus, c.status) << program.output();
        EXPECT_EQ(program.output().find(password), std::string::npos) << program.output();
    }
    EXPECT_EQ(filesHolding(work, password), std::vector<fs::path>{});
}

TEST_F(PasswordOnTheCommandLine, WindowBlanksItInTheProcessListBeforeItStarts)
{
    // A copy of the program whose opening template is the pipe: the window reads it while it is made.
    const fs::path folder = work.path() / "program";
    fs::create_directory(folder);
    fs::copy_file(ZELTORAV_PROGRAM, folder / "zeltorav");
    for (const char* name : {"Zeltorav.2.sql", "Zeltorav.3.sql"})
        fs::copy_file(fs::path(ZELTORAV_PROGRAM).parent_path() / name, folder / name);
    ASSERT_EQ(mkfifo((folder / "Zeltorav.1.sql").c_str(), 0600), 0);
    ChildProcess program({folder / "zeltorav", "UserId=scott/Pw-4711@sqlite:run.db", "-platform", "offscreen"},
                         {work.path(), {"XDG_CONFIG_HOME=" + (work.path() / "config").string()}});

    program.feedPipe(folder / "Zeltorav.1.sql", "CREATE TABLE files (name_ext VARCHAR(255));\n");
    EXPECT_EQ(program.processListArguments(),
              (std::vector<std::string>{(folder / "zeltorav").string(), "UserId=scott/*******@sqlite:run.db",
                                        "-platform", "offscreen"}));
    EXPECT_EQ(program.output().find(password), std::string::npos) << program.output();
}

TEST(PasswordInAUsageError, ALogonOutsideTheBatchCommandLineIsAUsageErrorThatShowsNoPassword)
{
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"--logon", "scott/Pw-4711@sqlite:run.db"}, "batch options need --batch"},
        {{"--logon=scott/Pw-4711@sqlite:run.db"}, "batch options need --batch"},
        {{"--execute", "UserId=scott/Pw-4711@sqlite:run.db"}, "batch options need --batch"},
        {{"scott/Pw-4711@sqlite:run.db"}, "unknown argument: scott/***@sqlite:run.db"},
        {{"--batch", "--execute", "scott/\"Pw-4711/@x\"@sqlite:run.db"}, "unknown argument: scott/***@sqlite:run.db"},
        {{"--batch", "--Logon=app/Pw-4711@postgresql://app:Pw-4711@h/d"},
         "unknown argument: --Logon=app/***@postgresql://app:***@h/d"},
    };
    const TempDirectory work;
    for (const auto& c : cases) {
        const auto result = runProgram(zeltoravCommand(c.arguments), {work.path()});
        EXPECT_EQ(result.exitStatus, 2) << c.said << "\n" << result.output();
        EXPECT_NE(result.err.find("zeltorav: " + c.said + "\n"), std::string::npos) << result.err;
        EXPECT_EQ(result.output().find(password), std::string::npos) << result.output();
    }
}

class FailedLogon : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PostgresServer::shared().recreateDatabase("secrets");
        OdbcDataSource::shared().addPostgres("SecretsPg", PostgresServer::shared().port(), "secrets");
    }

    TempDirectory work;
};

TEST_F(FailedLogon, NoPasswordReachesStandardOutputStandardErrorOrAnyFile)
{
    const std::string server = "127.0.0.1:" + std::to_string(PostgresServer::shared().port());
    const std::string wrong = "Wrong-Pw-4711";
    const std::string right = PostgresServer::superuserPassword();
    const struct {
        std::string logon;
        int status;
    } cases[] = {
        {"postgres/" + wrong + "@postgresql://" + server + "/secrets", 1},
        {"@postgresql://postgres:" + wrong + "@" + server + "/secrets", 1},
        {"@postgresql://postgres@" + server + "/secrets?password=" + wrong, 1},
        {"@postgresql://postgres:Wrong%2DPw%2D4711@" + server + "/secrets", 1},
        {"@postgresql:host=127.0.0.1 port=" + std::to_string(PostgresServer::shared().port())
             + " dbname=secrets user=postgres password='" + wrong + "'",
         1},
        {"postgres/" + wrong + "@odbc:SecretsPg", 1},
        {"@odbc:Driver={" + OdbcDataSource::postgresDriver() + "};Servername=127.0.0.1;Port="
             + std::to_string(PostgresServer::shared().port()) + ";Database=secrets;UID=postgres;PWD=" + wrong,
         1},
        {"scott/" + wrong + "@odbc:NoSuchSource", 1},
        {"postgres/" + right + "@postgresql://" + server + "/secrets", 0},
    };
    work.writeFile("files/a.txt");
    for (const auto& c : cases) {
        const auto result = runProgram(zeltoravCommand({"--batch", "--execute", "--logon", c.logon}), {work.path()});

        EXPECT_EQ(result.exitStatus, c.status) << c.logon << "\n" << result.out << result.err;
        if (c.status != 0) {
            EXPECT_NE(result.err.find("zeltorav: "), std::string::npos) << "the reason is given: " << result.err;
        }
        for (const std::string& secret : {wrong, right})
            EXPECT_EQ((result.out + result.err).find(secret), std::string::npos) << c.logon << "\n"
                                                                                 << result.out << result.err;
    }
    EXPECT_EQ(filesHolding(work, wrong), std::vector<fs::path>{});
    EXPECT_EQ(filesHolding(work, right), std::vector<fs::path>{});
}

TEST_F(FailedLogon, ServerMessagesGoToTheLogMaskedAndNothingToStandardError)
{
    const std::string port = std::to_string(PostgresServer::shared().port());
    const std::string right = PostgresServer::superuserPassword();
    const std::string odbcPostgres = "@odbc:Driver={" + OdbcDataSource::postgresDriver()
                                     + "};Servername=127.0.0.1;Port=" + port
                                     + ";Database=secrets;UID=postgres;PWD=" + right;
    const std::string raise = "DO $$ BEGIN RAISE NOTICE 'hello from the server'; RAISE WARNING 'the password is %', '"
                              + right + "'; END $$;\n";
    const struct {
        std::string logon;
        std::string script;
        std::vector<std::string> logged;
    } cases[] = {
        {"postgres/" + right + "@postgresql://127.0.0.1:" + port + "/secrets",
         raise,
         {"NOTICE:  hello from the server", "WARNING:  the password is ********"}},
        {"postgres/" + right + "@postgresql://127.0.0.1:" + port + "/secrets",
         "DROP TABLE IF EXISTS \"" + right + "\";\n",
         {"NOTICE:  table \"********\" does not exist, skipping"}},
        {odbcPostgres, "DROP TABLE IF EXISTS missing;\nSELECT 1 AS n;\n", {}},
        {"@sqlite:run.db", "CREATE TABLE t (n INTEGER);\nSELECT n FROM t;\n", {}},
    };
    work.writeFile("files/a.txt");
    work.writeFile("each.sql", "-- <name>\n");
    for (const auto& c : cases) {
        work.writeFile("begin.sql", c.script);
        fs::remove(work.path() / "script.sql");
        const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql",
                                                        "--end", "each.sql", "--execute", "--logon", c.logon}),
                                       {work.path()});

        EXPECT_EQ(result.exitStatus, 0) << c.logon << "\n" << result.output();
        static const std::regex onlyTheSummary("Commands run: [0-9]+, failed: 0\\.\n");
        EXPECT_TRUE(std::regex_match(result.err, onlyTheSummary)) << c.logon << "\n" << result.err;
        const std::vector<std::string> lines = zeltorav::testsupport::linesOf(result.out);
        for (const std::string& line : c.logged)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << result.out;
        EXPECT_EQ(result.out.find(right), std::string::npos) << result.out;
    }
}

}  // namespace
