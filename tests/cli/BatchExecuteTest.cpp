/*
 * Runs the command-line program as a child process with --batch and --execute and checks what a
 * run leaves behind: the exit status, the log on standard output, the summary on standard error
 * and the rows in the database. The templates for the beginning, the listed files and the end,
 * either written by a test or the program's own, become script.sql, which then runs against
 * SQLite, SQLite through ODBC, or PostgreSQL. Rows are counted over a separate connection, so
 * uncommitted ones do not show. Loops that load a database several times start again from none,
 * because the script creates its table anew.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zeltorav::testsupport::ChildProcess;
using zeltorav::testsupport::linesOf;
using zeltorav::testsupport::OdbcDataSource;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::runProgram;

// The test framework builds a new fixture for every test, so tests do not see each other's files.
// Rounds of a loop inside one test do share the directory and must remove what the last round
// left.
class BatchExecuteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These two names are the source of the counts below: "Files processed: 2", two rows from
        // a template with one INSERT, two failures from a template with one bad statement.
        work.writeFile("files/a.txt");
        work.writeFile("files/b.csv");
    }

    // -1 when the database or the table is not there.
    int rowsIn(const std::string& table) const
    {
        // Stays null if the open fails before a handle exists; sqlite3_close accepts that.
        sqlite3* db = nullptr;
        // The start value is also the failure value: a failed open, prepare or step skips the
        // assignment below. That keeps a missing table (-1) apart from an empty one (0).
        int rows = -1;
        const std::string path = (work.path() / "run.db").string();
        // Read-only without the create flag, so that asking for a database that is not there fails
        // instead of leaving an empty run.db for the next check to find.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            // The name is pasted into the statement as it stands, which lets a caller add a
            // condition: "files WHERE name_ext = 'R&D.txt'" counts only the matching rows. Pass
            // literals from the tests only.
            if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &count, nullptr) == SQLITE_OK
                && sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int(count, 0);
            // After a failed prepare the statement is still null, and finalizing null does
            // nothing. It has to come before the close, which refuses while a statement is open.
            sqlite3_finalize(count);
        }
        // Outside the if because SQLite usually hands out a handle even when the open fails, and
        // that handle must be released too.
        sqlite3_close(db);
        return rows;
    }

    TempDirectory work;
};

// Three spellings of one logon have to give the same run: the option with its value as the next
// argument, the keyword in mixed case, and the option joined to a value that has a user name but
// no password.
TEST_F(BatchExecuteTest, RunsTheWrittenScriptWithTheWindowsLogLines)
{
    for (const std::vector<std::string>& logon :
         {std::vector<std::string>{"--logon", "@sqlite:run.db"}, std::vector<std::string>{"uSERiD=@sqlite:run.db"},
          std::vector<std::string>{"--logon=scott@sqlite:run.db"}}) {
        // Without this the second logon would meet the table and rows of the first, and the count
        // of 2 would no longer hold.
        std::filesystem::remove(work.path() / "run.db");
        std::vector<std::string> arguments{"--batch", "--execute"};
        arguments.insert(arguments.end(), logon.begin(), logon.end());

        const auto result = runProgram(zeltoravCommand(arguments), {work.path()});

        ASSERT_EQ(result.exitStatus, 0) << logon.back() << ": " << result.err << result.out;
        const auto lines = linesOf(result.out);
        // Fatal on purpose: the checks below index four lines from the front and two from the
        // back, which would read outside a shorter log.
        ASSERT_GE(lines.size(), 6u) << result.out;
        EXPECT_EQ(lines[0], "Files processed: 2");
        EXPECT_EQ(lines[1], "SQL script was saved in file ./script.sql");
        EXPECT_EQ(lines[2], "Executing script... ");
        EXPECT_EQ(lines[3], "Oracle LoggedOn.");
        // Counted from the end, since the number of lines the script itself logs between logging
        // on and logging off is not fixed here.
        EXPECT_EQ(lines[lines.size() - 2], "Oracle LoggedOff.");
        EXPECT_EQ(lines.back(), "Done.");
        EXPECT_EQ(rowsIn("files"), 2) << result.out;
        // The third logon names a user without a password, the case in which a prompt could be
        // expected.
        EXPECT_EQ(result.err.find("Password"), std::string::npos) << "standard input is no terminal: " << result.err;
    }
}

// A failing statement does not stop the script. With two files it holds one CREATE, two times two
// INSERTs and one COMMIT, which makes 6 commands, and the INSERT into the missing table fails once
// for each file, which makes 2.
TEST_F(BatchExecuteTest, FailedCommandsGiveStatusThreeAfterTheWholeScriptRan)
{
    work.writeFile("begin.sql", "CREATE TABLE files (name_ext VARCHAR(255));\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\nINSERT INTO missing VALUES ('<nameExt>');\n");
    work.writeFile("end.sql", "COMMIT;\n");

    const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                                    "end.sql", "--execute", "--logon", "@sqlite:run.db"}),
                                   {work.path()});

    EXPECT_EQ(result.exitStatus, 3) << result.err << result.out;
    const auto lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Done.");
    EXPECT_NE(result.out.find("missing"), std::string::npos) << "the errors are in the log: " << result.out;
    // Searched as one string with its line breaks, so it also proves that the summary is a line of
    // its own directly before the logoff.
    EXPECT_NE(result.out.find("\nCommands run: 6, failed: 2.\nOracle LoggedOff.\n"), std::string::npos) << result.out;
    // Compared whole: the error texts belong to the log on standard output, and only the summary
    // is repeated here.
    EXPECT_EQ(result.err, "Commands run: 6, failed: 2.\n");
    // The failed INSERTs take nothing with them: the good one for each file is still committed by
    // the last line.
    EXPECT_EQ(rowsIn("files"), 2);
}

// A CI job must be able to tell that rows are missing; a failure of the run or of its commands says more.
TEST_F(BatchExecuteTest, EntriesLeftOutAreCountedAndGiveStatusFourWhenAllElseWentWell)
{
    // The name is c\d.txt, with a real backslash, which a POSIX file system allows. It is the
    // third file in the folder, yet the count of processed files below stays at 2.
    work.writeFile("files/c\\d.txt");
    work.writeFile("begin.sql", "CREATE TABLE files (name_ext VARCHAR(255));\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\n");
    work.writeFile("fails.sql", "INSERT INTO missing VALUES ('<nameExt>');\n");
    work.writeFile("end.sql", "COMMIT;\n");
    // The order of precedence between statuses: a left-out entry gives 4 whether the script is
    // only written or also run, but once commands fail, as fails.sql does for both files, 3 wins
    // over 4.
    const struct {
        const char* perFile;
        bool execute;
        int status;
    } cases[] = {{"each.sql", false, 4}, {"each.sql", true, 4}, {"fails.sql", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.perFile) + (c.execute ? " run" : " written"));
        std::vector<std::string> arguments{"--batch", "--begin", "begin.sql", "--on-file",
                                           c.perFile, "--end",   "end.sql"};
        // The logon goes in together with --execute, because the program refuses --logon without
        // it.
        if (c.execute)
            arguments.insert(arguments.end(), {"--execute", "--logon", "@sqlite:run.db"});
        const auto result = runProgram(zeltoravCommand(arguments), {work.path()});
        EXPECT_EQ(result.exitStatus, c.status) << result.err << result.out;
        // One string for four lines, so their order counts as well: the entry is named first, then
        // the two counts, then where the script was saved.
        EXPECT_NE(
            result.out.find("Skipped entry that cannot be written safely into the script: c\\d.txt\n"
                            "Files processed: 2\nEntries skipped: 1\nSQL script was saved in file ./script.sql\n"),
            std::string::npos)
            << result.out;
        // Clears the way for the next case's CREATE TABLE. After the first case there is no
        // database, and remove then just returns false.
        std::filesystem::remove(work.path() / "run.db");
    }
}

// As SQL*Plus does from its scripts: WHENEVER SQLERROR EXIT stops at the first failure, SPOOL keeps the log,
// and the status the script names is the program's.
TEST_F(BatchExecuteTest, TheScriptsExitStatusIsTheProgramsAndItsSpoolFileKeepsTheLog)
{
    // The first row succeeds and the second line fails, so the cases differ in what becomes of a
    // row inserted before an error.
    work.writeFile("part.sql", "INSERT INTO files VALUES ('part');\nINSERT INTO missing VALUES (1);\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\n");
    // In the first case the error in part.sql ends the script at once and ROLLBACK takes back the
    // 'part' row, leaving 0. In the other two the script goes on, so 'part' and the two files make
    // 3. The last one counts SET, SPOOL, CREATE, COMMIT, @@part, the two INSERTs of the part, two
    // for the files and the final COMMIT: 10 commands, 1 failed.
    const struct {
        const char* whenever;
        const char* end;
        int status;
        const char* logged;
        int rows;
    } cases[] = {
        {"WHENEVER SQLERROR EXIT 7 ROLLBACK\n", "", 7, "\nThe script exited with status 7.\n", 0},
        {"", "EXIT WARNING\n", 2, "\nThe script exited with status 2.\n", 3},
        {"", "COMMIT;\n", 3, "\nCommands run: 10, failed: 1.\nOracle LoggedOff.\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove(work.path() / "run.db");
        // ECHO puts the statements themselves into the spool file, which the check on install.lst
        // relies on. The COMMIT right after CREATE TABLE keeps the table when the first case rolls
        // back; otherwise rowsIn would give -1 instead of 0. The names "install" and "part" have
        // no extension, so the defaults .lst and .sql apply.
        work.writeFile("begin.sql",
                       std::string("SET ECHO ON\nSPOOL install\nCREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\n")
                           + c.whenever + "@@part\n");
        work.writeFile("end.sql", c.end);

        const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql",
                                                        "--end", "end.sql", "--execute", "--logon", "@sqlite:run.db"}),
                                       {work.path()});

        EXPECT_EQ(result.exitStatus, c.status) << result.err << result.out;
        EXPECT_NE(result.out.find(c.logged), std::string::npos) << result.out;
        EXPECT_EQ(rowsIn("files"), c.rows);
        const std::string spooled = work.readFile("install.lst");
        // The line number is that of the included file, where the failing INSERT is the second
        // line, not its place in script.sql.
        EXPECT_NE(spooled.find("INSERT INTO missing VALUES (1);\nERROR at line 2 of "), std::string::npos) << spooled;
        EXPECT_EQ(spooled.find("Oracle LoggedOff."), std::string::npos)
            << "the program's own lines are not the script's";
    }
}

// The whole output is compared, so one extra line fails the test. PROMPT text, errors and the
// summary stay, while the logon lines, the file counts and the result of the SELECT are gone.
TEST_F(BatchExecuteTest, QuietKeepsOnlyErrorsWhatTheScriptShowsAndTheSummary)
{
    work.writeFile("begin.sql", "CREATE TABLE files (name_ext VARCHAR(255));\nPROMPT loading the files\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\nINSERT INTO missing VALUES ('<nameExt>');\n");
    work.writeFile("end.sql", "SELECT COUNT(*) FROM files;\nCOMMIT;\n");
    const std::vector<std::string> run{"--batch", "--begin",   "begin.sql", "--on-file",      "each.sql", "--end",
                                       "end.sql", "--execute", "--logon",   "@sqlite:run.db", "--quiet"};

    const auto result = runProgram(zeltoravCommand(run), {work.path()});

    EXPECT_EQ(result.exitStatus, 3) << result.err << result.out;
    EXPECT_EQ(result.out,
              "loading the files\n"
              "ERROR at line 4 of ./script.sql:\n"
              "no such table: missing\n"
              "ERROR at line 6 of ./script.sql:\n"
              "no such table: missing\n"
              "Commands run: 8, failed: 2.\n");
    EXPECT_EQ(result.err, "Commands run: 8, failed: 2.\n");
    EXPECT_EQ(rowsIn("files"), 2);

    // Without a database run nothing is worth telling.
    const auto written = runProgram(zeltoravCommand({"--batch", "--quiet", "--out", "quiet.sql"}), {work.path()});
    EXPECT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_TRUE(std::filesystem::exists(work.path() / "quiet.sql"));
}

// Standard input is no terminal: nothing is asked, ACCEPT takes its DEFAULT or fails, variables the script
// does not define stay as written.
TEST_F(BatchExecuteTest, AcceptWithoutATerminalTakesItsDefault)
{
    // Covers three outcomes: n has a DEFAULT and becomes 5, q has none and fails, and x is never
    // defined, so &x is printed unchanged.
    work.writeFile("begin.sql",
                   "CREATE TABLE files (name_ext VARCHAR(255));\nACCEPT n DEFAULT 5 PROMPT 'How many? '\n"
                   "ACCEPT q PROMPT 'Q? '\nPROMPT n is &n, x is &x\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\n");
    work.writeFile("end.sql", "COMMIT;\n");

    const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                                    "end.sql", "--execute", "--logon", "@sqlite:run.db"}),
                                   {work.path()});

    // The ACCEPT for q is the command that fails here, and one failure is enough for status 3.
    EXPECT_EQ(result.exitStatus, 3) << result.err << result.out;
    EXPECT_NE(result.out.find("\nn is 5, x is &x\n"), std::string::npos) << result.out;
    // The variable is written q in the script but reported in capitals.
    EXPECT_NE(result.out.find("\nACCEPT Q: no answer, and no DEFAULT to stand for one\n"), std::string::npos)
        << result.out;
    // Both prompt texts contain a question mark, so searching for that one character covers them
    // both.
    EXPECT_EQ(result.err.find("?"), std::string::npos) << "nothing is asked: " << result.err;
    EXPECT_EQ(rowsIn("files"), 2);
}

// An install script as SQL*Plus users write them, through ODBC: its names defined, its parts included by
// them, a value taken from a query, a statement kept by "." and run by "/", commands over two lines.
TEST_F(BatchExecuteTest, AnInstallScriptInSqlPlusShapeRunsThroughOdbc)
{
    // The name contains &D, and the script defines D as "hacked". Put into the script unprotected,
    // the file would be stored under a changed name.
    work.writeFile("files/R&D.txt");
    // The statement has no semicolon: the slash on its own line is what runs it.
    work.writeFile("create_files.sql", "CREATE TABLE files (name_ext VARCHAR(255))\n/\n");
    // The order matters: D is defined before any file name is inserted, and part before the line
    // that includes the file it names. The SELECT must also come before the PROMPT, because
    // NEW_VALUE stores the column n of its row in the variable before. The hyphen at the end of
    // the PROMPT line continues it on the next.
    work.writeFile("begin.sql",
                   "DEFINE D = hacked\nDEFINE part = create_files\n@@&&part\nCOLUMN n NEW_VALUE before\n"
                   "SELECT count(*) AS n FROM files;\nPROMPT &before files before -\nthe run\n");
    work.writeFile("each.sql", "INSERT INTO files (name_ext) VALUES ('<nameExt>');\n");
    // In '&&part.&D' the dot ends the name part and vanishes, which gives create_files followed by
    // hacked. The lone dot ends the statement without running it, so PROMPT comes first and the
    // slash then runs the kept INSERT.
    work.writeFile("end.sql", "INSERT INTO files\nVALUES ('&&part.&D')\n.\nPROMPT kept\n/\nCOMMIT;\n");
    // The tests that go through ODBC each take a data source name of their own, since the source
    // points to run.db in that test's temporary directory.
    OdbcDataSource::shared().addSqlite("BatchInstall", (work.path() / "run.db").string());

    const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                                    "end.sql", "--execute", "--logon", "@odbc:BatchInstall"}),
                                   {work.path()});

    EXPECT_EQ(result.exitStatus, 0) << result.err << result.out;
    // The included part may set any prefix: every character that could be one is cut off from what follows.
    EXPECT_NE(result.out.find("\nINSERT INTO files (name_ext) VALUES ('R&'||'D.'||'txt');\n1 row created.\n"),
              std::string::npos)
        << result.out;
    // Two spaces are right: one stands before the hyphen in the template, the other takes the
    // place of the hyphen and the line break. The 0 was counted before the files were inserted.
    EXPECT_NE(result.out.find("\n0 files before  the run\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nkept\nINSERT INTO files\nVALUES ('create_fileshacked')\n1 row created.\n"),
              std::string::npos)
        << result.out;
    // Three files, a.txt, b.csv and R&D.txt, and the one row from the end template.
    EXPECT_EQ(rowsIn("files"), 4);
    EXPECT_EQ(rowsIn("files WHERE name_ext = 'R&D.txt'"), 1);
}

// The other half of an install script's shape: it spools its log, stops at its first error with WHENEVER, and
// runs its parts through one file that includes the part its first parameter names.
TEST_F(BatchExecuteTest, AnInstallScriptSpoolsItsLogAndStopsAtItsFirstError)
{
    // "@@part tables" makes &&1 stand for tables and so includes tables.sql. The later "@@part
    // broken" has to give it the new value, although the doubled ampersand otherwise keeps a
    // variable defined.
    work.writeFile("part.sql", "@@&&1\n");
    work.writeFile("tables.sql", "CREATE TABLE files (name_ext VARCHAR(255));\n");
    work.writeFile("broken.sql",
                   "PROMPT loading &schema\nINSERT INTO nowhere VALUES (1);\nPROMPT not after the error\n");
    work.writeFile(
        "begin.sql",
        "SET ECHO ON\nSPOOL install\nWHENEVER SQLERROR EXIT FAILURE\nDEFINE schema = files\n@@part tables\n");
    work.writeFile("each.sql", "INSERT INTO &schema (name_ext) VALUES ('<nameExt>');\n");
    // The ROLLBACK is a trap: if the script ran on past the error, it would remove the two file
    // rows and the count below would be 0.
    work.writeFile("end.sql", "@@part broken\nPROMPT never\nROLLBACK;\n");
    OdbcDataSource::shared().addSqlite("BatchInstallStop", (work.path() / "run.db").string());

    const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                                    "end.sql", "--execute", "--logon", "@odbc:BatchInstallStop"}),
                                   {work.path()});

    // FAILURE in the WHENEVER line stands for status 1, and that is passed on in place of the 3
    // for failed commands.
    EXPECT_EQ(result.exitStatus, 1) << result.err << result.out;
    EXPECT_NE(result.out.find("\nThe script exited with status 1.\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("not after the error"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("never"), std::string::npos) << result.out;
    EXPECT_EQ(rowsIn("files"), 2) << "EXIT commits what ran before the error, as in SQL*Plus";
    const std::string spooled = work.readFile("install.lst");
    EXPECT_NE(spooled.find("INSERT INTO files (name_ext) VALUES ('a.'||'txt');\n1 row created.\n"), std::string::npos)
        << spooled;
    // "loading files" shows that the variable schema, defined in the begin template, still holds
    // inside a file included two levels down.
    EXPECT_NE(spooled.find("loading files\nINSERT INTO nowhere VALUES (1);\nERROR at line 2 of ./broken.sql:\n"),
              std::string::npos)
        << spooled;
}

// Install scripts write a script with a query into a spool file and run it: the file must hold the query's
// rows alone, as SQL*Plus's does.
TEST_F(BatchExecuteTest, AScriptSpooledByAQueryRunsAfterIt)
{
    work.writeFile("begin.sql",
                   "CREATE TABLE files (name_ext VARCHAR(255));\nCREATE TABLE copies (name_ext "
                   "VARCHAR(255));\n");
    work.writeFile("each.sql", "INSERT INTO files VALUES ('<nameExt>');\n");
    // Doubled quotes inside a literal stand for one, so a.txt gives the line INSERT INTO copies
    // VALUES ('a.txt');. HEADING and FEEDBACK are off because a heading or a row count in the file
    // would be run as a command too. SPOOL OFF has to come before @copy.sql, so that the file is
    // complete when it is read.
    work.writeFile("end.sql",
                   "SPOOL copy.sql\nSET HEADING OFF FEEDBACK OFF\n"
                   "SELECT 'INSERT INTO copies VALUES (''' || name_ext || ''');' FROM files\n"
                   " ORDER BY name_ext;\nSPOOL OFF\n@copy.sql\nCOMMIT;\n");
    OdbcDataSource::shared().addSqlite("BatchSpoolThenRun", (work.path() / "run.db").string());

    const auto result = runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end",
                                                    "end.sql", "--execute", "--logon", "@odbc:BatchSpoolThenRun"}),
                                   {work.path()});

    EXPECT_EQ(result.exitStatus, 0) << result.err << result.out;
    EXPECT_EQ(rowsIn("copies"), 2) << result.out;
    std::vector<std::string> spooled;
    // Cuts off trailing blanks, which may pad a spooled line. For a blank line find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    for (const std::string& line : linesOf(work.readFile("copy.sql")))
        spooled.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(spooled, (std::vector<std::string>{"INSERT INTO copies VALUES ('a.txt');",
                                                 "INSERT INTO copies VALUES ('b.csv');"}));
}

// psql's heuristic takes "begin()" for the body of a routine, so the command runs on to END and holds three
// statements: the pipeline refuses them whole, one command at a time runs all three.
TEST_F(BatchExecuteTest, NoPipelineRunsACommandOfSeveralStatementsAsPsqlDoes)
{
    PostgresServer& server = PostgresServer::shared();
    // The form is user/password@url, with the password inside the logon so that none has to be
    // asked for.
    const std::string logon = PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@"
                              + server.databaseUrl("batch_pipe");
    // The second line holds CREATE FUNCTION, INSERT and END, which are sent as one command. The
    // table has three columns because the program's own template fills it for the two files.
    work.writeFile("begin.sql",
                   "CREATE TABLE files (name_ext VARCHAR(255), name VARCHAR(255), ext VARCHAR(255));\n"
                   "CREATE FUNCTION begin() RETURNS int LANGUAGE sql AS 'SELECT 1'; "
                   "INSERT INTO files VALUES ('several', '', ''); END;\n");
    for (const bool pipeline : {true, false}) {
        SCOPED_TRACE(pipeline ? "pipeline" : "--no-pipeline");
        // Needed in both rounds: the table and the function left by the first would make the
        // second fail for another reason.
        server.recreateDatabase("batch_pipe");
        std::vector<std::string> arguments{"--batch", "--begin", "begin.sql", "--execute", "--logon", logon};
        if (!pipeline)
            arguments.push_back("--no-pipeline");
        const auto result = runProgram(zeltoravCommand(arguments), {work.path()});
        EXPECT_EQ(result.exitStatus, pipeline ? 3 : 0) << result.err << result.out;
        // Compares two truth values: the server's message must be there with the pipeline and must
        // be absent without it.
        EXPECT_EQ(result.out.find("cannot insert multiple commands") != std::string::npos, pipeline) << result.out;
        // The pipeline loses the row 'several' with the refused command, which leaves the 2 files;
        // without it there are 3. The query result ends with a line break.
        EXPECT_EQ(server.query("batch_pipe", "SELECT count(*) FROM files"), pipeline ? "2\n" : "3\n");
    }
}

TEST_F(BatchExecuteTest, ProblemsWithTheLogon)
{
    // Contradictions on the command line give 2 and are found before anything runs. A logon that
    // is well formed but cannot be opened, here because the folder does not exist, gives 1.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* printedOnError;
    } cases[] = {
        {{"--batch", "--execute"}, 2, "--execute needs a logon string"},
        {{"--batch", "--logon", "@sqlite:run.db"}, 2, "only used with --execute"},
        {{"--batch", "--execute", "--logon"}, 2, "the option --logon needs a value"},
        {{"--batch", "--execute", "--logon", "scott/tiger@sqlite:no/such/folder/run.db"}, 1, "zeltorav: "},
    };
    for (const auto& c : cases) {
        const auto result = runProgram(zeltoravCommand(c.arguments), {work.path()});
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments.back() << ": " << result.err;
        EXPECT_NE(result.err.find(c.printedOnError), std::string::npos) << c.arguments.back() << ": " << result.err;
        // Only the last case contains this password. Both streams are searched, since an error
        // message could quote the logon string.
        EXPECT_EQ((result.out + result.err).find("tiger"), std::string::npos) << "the password was shown";
    }
    EXPECT_EQ(rowsIn("files"), -1) << "no logon, so nothing ran";
}

// Interrupts a run in the middle of a long command, once for each database. The steps are: start
// the program, wait until the command is under way, send SIGINT, and wait for the end with a time
// limit.
TEST_F(BatchExecuteTest, CtrlCCancelsTheCommandUnderWayRollsBackLogsOffAndExitsAsInterrupted)
{
    PostgresServer& server = PostgresServer::shared();
    const std::string database = "batch_ctrl_c";
    // The functions capture local variables by reference, which is fine as long as they are called
    // inside this test only.
    const struct {
        const char* name;
        std::string logon;
        // A command that would run for hours, and how its database says it was cancelled.
        const char* endless;
        const char* cancelled;
        std::function<bool()> endlessRuns;
        std::function<std::string()> rows;
    } cases[] = {
        {"SQLite", "@sqlite:run.db",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000) SELECT COUNT(*) FROM n;",
         "interrupted", [&] { return rowsIn("files") == 0; }, [&] { return std::to_string(rowsIn("files")); }},
        {"PostgreSQL",
         PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@" + server.databaseUrl(database),
         "SELECT pg_sleep(3600);", "canceling statement due to user request",
         [&] {
             // The probe's own text contains the pattern it looks for, so it leaves out its own
             // session; otherwise it would find itself and report a match too early.
             return server.query(database,
                                 "SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(3600)%' "
                                 "AND pid <> pg_backend_pid()")
                    == "1\n";
         },
         [&] {
             // Cuts the line break off, so that both databases answer with the same "0".
             const std::string count = server.query(database, "SELECT count(*) FROM files");
             return count.substr(0, count.find('\n'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.recreateDatabase(database);
        // A script left by the first round could cause a message on standard error, which is
        // compared whole below.
        std::filesystem::remove(work.path() / "script.sql");
        // The table is committed, a row is not, and then the endless command.
        work.writeFile("begin.sql", std::string("CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\n"
                                                "INSERT INTO files VALUES ('uncommitted');\n")
                                        + c.endless + "\n");
        work.writeFile("end.sql", "COMMIT;\n");
        ChildProcess program(
            zeltoravCommand({"--batch", "--begin", "begin.sql", "--end", "end.sql", "--execute", "--logon", c.logon}),
            {work.path()});
        // The second condition ends the wait when the program has stopped early; otherwise a
        // failed start would hang the test.
        while (!c.endlessRuns() && program.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Covers the gap between the moment the SQLite probe sees the table and the moment the
        // endless command really runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        program.signal(SIGINT);
        // A cancel that does not work must fail the test after 20 seconds, not hold it up for as
        // long as the command would run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (program.running() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(program.running()) << "the command under way was not cancelled";
        const auto& result = program.wait();

        // The shell's convention for a program ended by a signal: SIGINT is 2, so the status is
        // 130.
        EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.err;
        const auto lines = linesOf(result.out);
        ASSERT_GE(lines.size(), 4u) << result.out;
        // The four commands are CREATE, COMMIT, INSERT and the endless one, which counts as failed
        // because it was cancelled. The COMMIT of the end template is not reached.
        EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
                  (std::vector<std::string>{"Script stopped after 4 commands; what it had not committed was rolled "
                                            "back.",
                                            "Commands run: 4, failed: 1.", "Oracle LoggedOff.", "Done."}))
            << result.out;
        EXPECT_EQ(result.err, "Commands run: 4, failed: 1.\n") << "the summary goes to standard error too";
        EXPECT_NE(result.out.find(c.cancelled), std::string::npos) << "the command failed: " << result.out;
        // The table was committed and so can be counted; the row inserted after that commit is
        // gone.
        EXPECT_EQ(c.rows(), "0");
    }
}

}  // namespace
