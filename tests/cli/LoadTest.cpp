#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The program's peak memory is measured over its whole life, including the moments after fork
// when it is still a copy of this test: nothing large is held here while it runs.

namespace {

using zeltorav::testsupport::ProgramResult;
using zeltorav::testsupport::runProgram;

constexpr int millionEntries = 1'000'000;

// Names in mixed case with several dots that sort, letter case ignored, in the order of i.
std::string entryName(int i)
{
    static const char* const stems[] = {"Report_", "REPORT_", "report_"};
    static const char* const endings[] = {".v2.tar.gz", ".CSV", ".final.txt"};
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", i);
    return stems[i % 3] + std::string(digits) + endings[i / 3 % 3];
}

void report(const char* what, const ProgramResult& result)
{
    testing::Test::RecordProperty(std::string(what) + "_max_rss_kb", std::to_string(result.maxResidentKilobytes));
    std::printf("%s: peak memory %ld KB\n", what, result.maxResidentKilobytes);
}

TEST(Load, AMillionEntries)
{
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    for (int i = millionEntries - 1; i >= 0; --i)
        work.createEmptyFile("files/" + entryName(i));
    work.writeFile("each.sql", "-- <nameExt>|<name>|<ext>\n");

    const auto result = runProgram(zeltoravCommand({"--batch", "--dir", "files/", "--begin", "/dev/null", "--on-file",
                                                    "each.sql", "--end", "/dev/null", "--out", "script.sql"}),
                                   {work.path()});

    report("million_entries", result);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files processed: 1000000\nSQL script was saved in file script.sql\n");
    std::string expected;
    for (int i = 0; i < millionEntries; ++i) {
        const std::string name = entryName(i);
        const auto dot = name.rfind('.');
        expected += "-- " + name + "|" + name.substr(0, dot) + "|" + name.substr(dot + 1) + "\r\n";
    }
    const std::string script = work.readFile("script.sql");
    EXPECT_EQ(script.size(), expected.size());
    EXPECT_TRUE(script == expected) << "the script differs from every entry in order";
    // Well above what the run needs, well below holding a copy of every name as a string of its own.
    EXPECT_LT(result.maxResidentKilobytes, 256 * 1024);
}

std::string millionLineBlock()
{
    std::string block;
    for (int i = 0; i < millionEntries; ++i)
        block += "INSERT INTO files VALUES ('<nameExt>', '<name>', '<ext>', " + std::to_string(i) + ");\n";
    return block;
}

std::string expandedBlock(const std::string& nameExt, const std::string& name, const std::string& ext)
{
    std::string text;
    for (int i = 0; i < millionEntries; ++i)
        text += "INSERT INTO files VALUES ('" + nameExt + "', '" + name + "', '" + ext + "', " + std::to_string(i)
                + ");\r\n";
    return text;
}

TEST(Load, AMillionLineOpeningBlock)
{
    TempDirectory work;
    work.writeFile("files/a.txt");
    work.writeFile("begin.sql", millionLineBlock());
    work.writeFile("each.sql", "-- <nameExt>\n");

    const auto result =
        runProgram(zeltoravCommand({"--batch", "--begin", "begin.sql", "--on-file", "each.sql", "--end", "/dev/null"}),
                   {work.path()});

    report("million_line_opening_block", result);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(work.readFile("script.sql") == expandedBlock("<nameExt>", "<name>", "<ext>") + "-- a.txt\r\n")
        << "the opening block is written as it is, placeholders and all";
}

// The memory a run needs follows the size of the block, not how often it is written.
TEST(Load, AMillionLinePerFileBlock)
{
    TempDirectory work;
    work.writeFile("each.sql", millionLineBlock());
    work.writeFile("one/a.txt");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        work.writeFile(std::string("five/") + name);

    const auto runOn = [&work](const std::string& folder) {
        return runProgram(zeltoravCommand({"--batch", "--dir", folder + "/", "--begin", "/dev/null", "--on-file",
                                           "each.sql", "--end", "/dev/null", "--out", folder + ".sql"}),
                          {work.path()});
    };
    const auto once = runOn("one");
    const auto fiveTimes = runOn("five");

    report("million_line_block_once", once);
    report("million_line_block_five_times", fiveTimes);
    ASSERT_EQ(once.exitStatus, 0) << once.err;
    ASSERT_EQ(fiveTimes.exitStatus, 0) << fiveTimes.err;
    EXPECT_EQ(fiveTimes.out, "Files processed: 5\nSQL script was saved in file five.sql\n");
    const std::string block = expandedBlock("a.txt", "a", "txt");
    EXPECT_TRUE(work.readFile("one.sql") == block) << "the block differs";
    EXPECT_EQ(std::filesystem::file_size(work.path() / "five.sql"), 5 * block.size());
    // Four more copies of the block in memory would add over 200 MB.
    EXPECT_LT(fiveTimes.maxResidentKilobytes - once.maxResidentKilobytes, 64 * 1024);
}

}  // namespace
