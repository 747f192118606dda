/*
 * Runs the program in batch mode without a database and checks the script it writes, its messages
 * and its exit statuses. The tests cover the default templates and paths, the forms an option can
 * take, paths that are not UTF-8, and which stream carries the log. Most of the weight lies on
 * standard output, which can hold either the log or the script: when the script goes there, the
 * log moves to standard error. Where redirection matters, the program is started through a shell.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

namespace {

using zeltorav::testsupport::runProgram;

// Adds no files of its own, so a test that needs some to be listed must create them first.
class BatchModeTest : public testing::Test {
protected:
    TempDirectory work;
};

TEST_F(BatchModeTest, DefaultsUseTheTemplatesBesideTheProgramFromAnyWorkingDirectory)
{
    // Created in the opposite of the expected order, so the comparison of positions below does not
    // pass merely because files are listed as they were made.
    work.writeFile("files/b.csv");
    work.writeFile("files/a.txt");
    const auto result = runProgram(zeltoravCommand({"--batch"}), {work.path()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files processed: 2\nSQL script was saved in file ./script.sql\n");
    const std::string script = work.readFile("script.sql");
    // The default template writes the whole name, the name without its extension and the
    // extension, and ends its lines with CR LF.
    EXPECT_NE(script.find("VALUES ('a.txt', 'a', 'txt');\r\n"), std::string::npos) << script;
    EXPECT_LT(script.find("'a.txt'"), script.find("'b.csv'"));
    EXPECT_TRUE(script.starts_with("CREATE TABLE")) << script;
}

TEST_F(BatchModeTest, OptionsInBothFormsOverrideTheDefaults)
{
    // Of the two files only x.log may appear: the mask *.LOG matches it in spite of the capitals,
    // and y.txt is left out.
    work.writeFile("in/x.log");
    work.writeFile("in/y.txt");
    work.writeFile("begin.sql", "-- start\n");
    // This template ends its line with CR LF, the one before with LF alone. Both come out as CR LF
    // in the script.
    work.writeFile("each.sql", "-- <name>\r\n");
    work.writeFile("end.sql", "");
    const auto result = runProgram(zeltoravCommand({"--batch", "--dir=in/", "--mask", "*.LOG", "--out", "out.sql",
                                                    "--begin=begin.sql", "--on-file", "each.sql", "--end", "end.sql"}),
                                   {work.path()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(work.readFile("out.sql"), "-- start\r\n-- x\r\n");
}

// Paths are bytes, not UTF-8 text: a folder named in Latin-1 is listed and written to.
TEST_F(BatchModeTest, OptionValuesKeepTheirBytes)
{
    // In UTF-8 the byte E9 starts a longer sequence, so at the end of a name it is invalid there.
    // A conversion on the way would fail or change the path.
    const std::string folder = "caf\xe9";
    std::filesystem::create_directory(work.path() / folder);
    std::ofstream(work.path() / folder / "a.txt");
    const auto result =
        runProgram(zeltoravCommand({"--batch", "--dir", folder + "/", "--out=" + folder + "/out.sql"}), {work.path()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files processed: 1\nSQL script was saved in file " + folder + "/out.sql\n");
    EXPECT_TRUE(std::filesystem::exists(work.path() / folder / "out.sql"));
}

TEST_F(BatchModeTest, WarningGoesToStandardErrorAndTheRunGoesOn)
{
    work.writeFile("script.sql", "old");
    // /dev/null reads as an empty template, so the listed files add no text to the script.
    const auto result = runProgram(zeltoravCommand({"--batch", "--on-file", "/dev/null"}), {work.path()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.err.find(" Warning"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Deleting file ./script.sql..."), std::string::npos) << result.err;
    // The earlier script was really replaced, although there was a warning and the status is still
    // 0.
    EXPECT_NE(work.readFile("script.sql"), "old");
}

TEST_F(BatchModeTest, ALogThatCannotBeWrittenIsAFailure)
{
    // Needs a shell for the redirection. /dev/full takes the open and refuses the writes; the
    // script goes to an ordinary file, so the log is the output that fails.
    const std::string command =
        "cd '" + work.path().string() + "' && " ZELTORAV_PROGRAM " --batch >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    // The status from system() is packed: the exit code can be read only if the shell ended
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(BatchModeTest, ExitStatuses)
{
    // A mistake on the command line gives 2, a failure during the work gives 1. Long options may
    // not be shortened (--h), a switch takes no value (--quiet=yes), values are case-sensitive
    // (Version), and of several wrong arguments the first is the one reported (stray).
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* printed;  // on standard error for failures, standard output otherwise
    } cases[] = {
        {{"--help"}, 0, "Usage: zeltorav"},
        {{"--version"}, 0, "zeltorav 1."},
        {{"--batch", "--bogus"}, 2, "unknown argument: --bogus"},
        {{"--batch", "--dir"}, 2, "the option --dir needs a value"},
        {{"--batch", "--quiet=yes"}, 2, "unknown argument: --quiet=yes"},
        {{"--batch", "-hx"}, 2, "unknown argument: -hx"},
        {{"--batch", "--h"}, 2, "unknown argument: --h"},
        {{"--batch", "--"}, 2, "unknown argument: --"},
        {{"--batch", "stray", "--bogus", "--dir"}, 2, "unknown argument: stray"},
        {{"--batch", "--order", "Version"}, 2, "the option --order takes name or version, not Version"},
        {{"--batch", "--begin", "missing.sql"}, 1, "Cannot read the template file missing.sql: No such file"},
        {{"--batch", "--out", "no/such/dir/x.sql"}, 1, "Cannot create the script file no/such/dir/x.sql"},
        {{"--batch", "--out", "-", "--execute", "--logon", "@sqlite:x.db"},
         2,
         "--execute cannot run a script written to standard output"},
    };
    for (const auto& c : cases) {
        const auto result = runProgram(zeltoravCommand(c.arguments), {work.path()});
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments.back();
        const std::string& printed = c.status == 0 ? result.out : result.err;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.arguments.back() << ": " << printed;
        // A failure during the work is told in one line, without usage text around it.
        if (c.status == 1) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

// A script written to the program's own standard output goes out through it as the shell opened it, so that
// ">>" appends, and the log makes way for it on standard error.
TEST_F(BatchModeTest, ScriptToStandardOutputLeavesItToTheScriptAlone)
{
    work.writeFile("files/a.txt");
    // Stands for both the beginning and the end, so the script consists of the line for a.txt
    // alone.
    work.writeFile("empty.sql");
    work.writeFile("each.sql", "-- <nameExt>\n");
    // The last three rows open the same file as the shell did, by another route: through the
    // descriptor, by its name and through a link. Opening or replacing it anew would lose the text
    // that ">>" must keep.
    const struct {
        const char* out;
        const char* redirection;
    } cases[] = {
        {"-", "> f"},
        {"-", ">> f"},
        {"/dev/stdout", "> f"},
        {"/dev/stdout", ">> f"},
        {"/proc/self/fd/1", ">> f"},
        {"f", ">> f"},
        {"./link-to-f", ">> f"},
    };
    std::filesystem::create_symlink("f", work.path() / "link-to-f");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.out) + " " + c.redirection);
        // Reset for each case, so that "earlier" can only be missing because of that case's own
        // redirection.
        work.writeFile("f", "earlier\n");
        const std::string command =
            std::string("exec " ZELTORAV_PROGRAM " --batch --begin empty.sql --on-file each.sql --end empty.sql --out ")
            + c.out + " " + c.redirection;
        const auto result = runProgram({"/bin/sh", "-c", command}, {work.path()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const bool appended = std::string_view(c.redirection) == ">> f";
        // With ">" the shell itself empties the file before the program starts; with ">>" the
        // earlier line has to survive in front of the script.
        EXPECT_EQ(work.readFile("f"), std::string(appended ? "earlier\n" : "") + "-- a.txt\r\n");
        // The message repeats the path as it was given: the link's name, not its target.
        EXPECT_EQ(result.err, std::string("Files processed: 1\nSQL script was saved in file ") + c.out + "\n");
    }

    // The same once more without a shell or a file, with standard output captured by the test.
    const auto piped = runProgram(zeltoravCommand({"--batch", "--begin", "empty.sql", "--on-file", "each.sql", "--end",
                                                   "empty.sql", "--out", "-"}),
                                  {work.path()});
    EXPECT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(piped.out, "-- a.txt\r\n");
    EXPECT_EQ(piped.err, "Files processed: 1\nSQL script was saved in file -\n");
}

}  // namespace
