/*
 * Runs buildScript over names, links and devices that a POSIX system offers and compares the
 * script's bytes, the log lines and the output folder's contents afterwards. A plain output file
 * is expected to survive a failed run, while devices and descriptor links are written through.
 * Counting the folder's entries after a run shows whether a temporary file stayed behind.
 */
#include "tests/generator/BuildScriptFixture.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// What Windows folders and paths do not have: names that differ only in letter case, names with control
// characters, /dev, the descriptor links of /proc and symbolic-link loops.
namespace {

TEST_F(BuildScriptTest, EntriesAreSortedIgnoringCaseWithTiesInByteOrder)
{
    // Letters are compared as upper case, which decides where the underscore goes: B is 0x42 and _
    // is 0x5F, so Ab comes before a_1. Folding to lower case would make b 0x62 and swap the two.
    for (const char* name : {"b", "B", "a_1", "A", "_x", "ab", "Ab"})
        files.writeFile(name);
    auto job = jobFor(files.dir());
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(script(), "-- A\r\n-- Ab\r\n-- ab\r\n-- a_1\r\n-- B\r\n-- b\r\n-- _x\r\n");
}

TEST_F(BuildScriptTest, NamesWithControlCharactersAreSkippedAndReported)
{
    files.writeFile("good.txt");
    files.writeFile("bad\nname\x7f.txt");
    auto job = jobFor(files.dir());
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(script(), "-- good.txt\r\n");
    // The newline and the 0x7F each show as ? in the log, and the skipped entry is left out of the
    // processed count.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Skipped entry with a control character in its name: bad?name?.txt",
                                                   "Files processed: 1", "Entries skipped: 1",
                                                   "SQL script was saved in file " + job.outputPath}));
}

TEST_F(BuildScriptTest, FailedWriteStopsTheRunAndKeepsTheEarlierFile)
{
    out.writeFile("script.sql", "earlier");
    auto job = jobFor(files.dir());
    // The script needs some text, as an empty one would give the full device below nothing to
    // refuse.
    job.opening = {"x"};

    job.outputPath = (out.path() / "no-such-dir" / "script.sql").string();
    // The inner handler checks the message, then rethrows so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        try { run(job); } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(job.outputPath), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
            throw;
        },
        std::runtime_error);

    job.outputPath = "/dev/full";
    EXPECT_THROW(run(job), std::runtime_error) << "a full device is an error, not a saved script";

    job.outputPath = out.dir();
    EXPECT_THROW(run(job), std::runtime_error);

    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(script(), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1);
}

TEST_F(BuildScriptTest, DirectoryThatCannotBeListedIsAnError)
{
    // The link points to itself, so resolving it fails with a loop error. A folder that is merely
    // missing counts as empty instead.
    std::filesystem::create_directory_symlink("loop", files.path() / "loop");
    auto job = jobFor(files.dir() + "loop/");
    try {
        run(job);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(files.dir() + "loop/"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(BuildScriptTest, DescriptorLinkToARegularFileIsWrittenInPlace)
{
    files.writeFile("a.txt");
    out.writeFile("redirected.txt", "earlier");
    const int descriptor = open((out.path() / "redirected.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // Serves as a scope guard: the deleter closes the descriptor on any way out of the test, a
    // failed assertion included.
    const std::unique_ptr<const int, void (*)(const int*)> closeAtEnd(&descriptor, [](const int* d) { close(*d); });
    const std::string descriptorLink = "/proc/self/fd/" + std::to_string(descriptor);
    const auto linkInFolder = out.path() / "stdout";
    std::filesystem::create_symlink(descriptorLink, linkInFolder);

    for (const std::string& path : {descriptorLink, "/dev/fd/" + std::to_string(descriptor), linkInFolder.string()}) {
        SCOPED_TRACE(path);
        warnings.clear();
        log.lines.clear();
        auto job = jobFor(files.dir());
        job.outputPath = path;
        job.perFile = {"-- <nameExt>"};
        run(job);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(out.readFile("redirected.txt"), "-- a.txt\r\n");
        EXPECT_TRUE(std::filesystem::is_symlink(linkInFolder)) << "the link stays a link";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 2)
            << "no file is left beside the link";
        EXPECT_EQ(log.lines.at(1), "SQL script was saved in file " + path);
        // The three paths lead to the same file and expect the same text, so it is emptied lest a
        // pass succeed on what the one before wrote.
        std::filesystem::resize_file(out.path() / "redirected.txt", 0);
    }
}

TEST_F(BuildScriptTest, DeviceOutputIsWrittenInPlace)
{
    auto job = jobFor(files.dir());
    job.outputPath = "/dev/null";
    job.opening = {"x"};
    run(job);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(log.lines.at(1), "SQL script was saved in file /dev/null");
}

}  // namespace
