/*
 * Makes the program fail while it reads a template, lists a folder or writes the script, and
 * checks that the message names the path and the system's reason, that an earlier script keeps its
 * content and that no temporary file stays behind. The fixture's tests count the entries of the
 * working directory once their setup is done, run the program, and compare the count again. The
 * full disk is a small file system mounted for this process. Tests skip themselves where the
 * machine or its users do not allow the setup.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using zeltorav::testsupport::ProgramResult;
using zeltorav::testsupport::ProgramUser;
using zeltorav::testsupport::runProgram;

// Counts the direct entries only, not those in subfolders. The empty braces become the end
// iterator; a folder that cannot be opened throws.
std::size_t entriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class BatchFailuresTest : public testing::Test {
protected:
    void SetUp() override
    {
        work.writeFile("files/a.txt");
        // This is the default output path, so a run without --out would replace it. The text
        // serves as the mark that it was not touched.
        work.writeFile("script.sql", "earlier");
    }

    // Exit status 1, the message last on standard error, no summary, and nothing lost or left behind.
    void expectFailure(const ProgramResult& result, const std::string& message)
    {
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        // Only the end is compared, so warnings may come before the message.
        EXPECT_TRUE(result.err.ends_with("zeltorav: " + message + "\n")) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(work.readFile("script.sql"), "earlier");
        EXPECT_EQ(entriesIn(work.path()), filesBefore) << "a temporary file was left";
    }

    TempDirectory work;
    // A test has to set this after creating its last file and before running the program. Left at
    // 0, the comparison in expectFailure fails.
    std::size_t filesBefore = 0;
};

TEST_F(BatchFailuresTest, EachFailureNamesThePathAndTheSystemsReason)
{
    // The link points to its own name, so following it never ends and the system gives up with its
    // error for too many links.
    std::filesystem::create_directory_symlink("loop", work.path() / "loop");
    filesBefore = entriesIn(work.path());
    // /dev/full can be opened but refuses each write, which is why the first message says "write"
    // where the next two say "create".
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--out", "/dev/full"}, "Cannot write the script file /dev/full: No space left on device"},
        {{"--out", "missing/script.sql"},
         "Cannot create the script file missing/script.sql: No such file or directory"},
        {{"--out", "files"}, "Cannot create the script file files: Is a directory"},
        {{"--on-file", "files"}, "Cannot read the template file files: Is a directory"},
        {{"--dir", "loop/"}, "Cannot list the directory loop/: Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments{"--batch"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The cases share one count of files, which works because a failed run must leave the
        // directory as it was.
        expectFailure(runProgram(zeltoravCommand(arguments), {work.path()}), c.message);
    }
}

TEST_F(BatchFailuresTest, UnreadableTemplateFile)
{
    work.writeFile("each.sql", "<name>\n");
    std::filesystem::permissions(work.path() / "each.sql", std::filesystem::perms::none);
    // Taken after each.sql was written, so that the file is part of the count.
    filesBefore = entriesIn(work.path());
    // Stays empty when the tests do not run as root; the program then runs as the current user,
    // whom the missing permissions do stop.
    std::optional<ProgramUser> user;
    // Permissions do not stop root from reading: run as an unprivileged user instead.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root and there is no user nobody to run the program as";
        user = ProgramUser{nobody->pw_uid, nobody->pw_gid};
        // The other user must be able to enter the directory and create files in it, or the run
        // could fail for a reason other than the template.
        std::filesystem::permissions(work.path(), std::filesystem::perms::all);
        // A trial run that needs nothing but the program itself. It fails when the build folder is
        // closed to that user, which says nothing about templates.
        if (runProgram(zeltoravCommand({"--version"}), {.workingDirectory = work.path(), .user = user}).exitStatus != 0)
            GTEST_SKIP() << "the user nobody cannot run the program from " ZELTORAV_PROGRAM;
    }
    expectFailure(runProgram(zeltoravCommand({"--batch", "--on-file", "each.sql"}),
                             {.workingDirectory = work.path(), .user = user}),
                  "Cannot read the template file each.sql: Permission denied");
}

// The temporary stream is closed at the end of the statement, so the text has reached the file
// before the next call. The steps in mountSmallDisk depend on that order.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Mounts a 1 MB tmpfs at folder in a mount namespace of this test process only (the program
// inherits it); returns why when the machine does not allow that.
std::optional<std::string> mountSmallDisk(const std::filesystem::path& folder)
{
    std::filesystem::create_directory(folder);
    // Read before unshare: in a new user namespace without a mapping, both calls would return the
    // overflow id instead of the real one.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // Root first tries a mount namespace alone. Other users, and a root without that right, need a
    // user namespace as well, in which they may mount.
    if (uid != 0 || unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace, not even in a user namespace: ") + std::strerror(errno);
        // The kernel lets an unprivileged process write gid_map only after setgroups has been
        // denied. A line such as "0 1000 1" maps one id: 0 inside is 1000 outside.
        writeText("/proc/self/setgroups", "deny");
        writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Making the whole tree private comes first, because on a shared tree the new mount would
    // spread to the rest of the system.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return std::nullopt;
}

TEST(BatchDiskFull, FullDiskInTheMiddleKeepsTheEarlierScriptAndLeavesNoTemporaryFile)
{
    TempDirectory work;
    for (int i = 0; i < 20; ++i)
        work.writeFile("files/f" + std::to_string(i) + ".txt");
    std::string block;
    // One file's block is roughly 400 kB, so it fits on the 1 MB disk, but twenty of them do not.
    // The disk fills after some files were already written, not at the first byte.
    for (int i = 0; i < 10'000; ++i)
        block += "INSERT INTO files VALUES ('<nameExt>', " + std::to_string(i) + ");\n";
    work.writeFile("each.sql", block);
    if (const auto reason = mountSmallDisk(work.path() / "small"))
        GTEST_SKIP() << *reason;
    // Written after the mount, which would otherwise hide it. The template stays outside, so it
    // takes no space on the small disk.
    work.writeFile("small/script.sql", "earlier");

    const auto result =
        runProgram(zeltoravCommand({"--batch", "--on-file", "each.sql", "--out", "small/script.sql"}), {work.path()});

    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(
        result.err.ends_with("zeltorav: Cannot write the script file small/script.sql: "
                             "No space left on device\n"))
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(work.readFile("small/script.sql"), "earlier");
    EXPECT_EQ(entriesIn(work.path() / "small"), 1u) << "a temporary file was left";
    // A mount point cannot be removed along with the directory around it, so the disk is detached
    // before work goes out of scope.
    umount2((work.path() / "small").c_str(), MNT_DETACH);
}

}  // namespace
