/*
 * Runs buildScript on folders filled for each test and compares the script's bytes, the log lines
 * and the warnings with texts written out by hand or built by a plain loop. Input and output
 * folders are separate unless a test puts the output among the entries on purpose. The large tests
 * create their files in scattered order, so that a correct listing cannot come from the order of
 * creation. Where one body runs several jobs, the log and warnings carry over between them.
 */
#include "tests/generator/BuildScriptFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST_F(BuildScriptTest, WorkedExampleGivesFourLinesAndTheSummary)
{
    files.writeFile("a.txt");
    // A folder is an entry like a file, with an empty extension here, but its contents are not:
    // inner.txt must not appear in the script or the count.
    std::filesystem::create_directory(files.path() / "old");
    files.writeFile("old/inner.txt");
    auto job = jobFor(files.dir());
    job.opening = {"BEGIN"};
    job.perFile = {"INSERT INTO files VALUES ('<nameExt>', '<name>', '<ext>');"};
    job.closing = {"COMMIT;"};

    run(job);

    EXPECT_EQ(script(),
              "BEGIN\r\n"
              "INSERT INTO files VALUES ('a.txt', 'a', 'txt');\r\n"
              "INSERT INTO files VALUES ('old', 'old', '');\r\n"
              "COMMIT;\r\n");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Files processed: 2", "SQL script was saved in file " + job.outputPath}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BuildScriptTest, ByteLayoutOfBlocks)
{
    files.writeFile("a.txt");
    files.writeFile("b.csv");
    files.writeFile(".hidden");

    auto job = jobFor(files.dir());
    run(job);
    EXPECT_EQ(script(), "") << "empty blocks write nothing";
    EXPECT_EQ(log.lines.at(0), "Files processed: 3") << "entries count even with an empty per-file block";

    // Each string becomes a line with its own CR LF, so a block holding one empty string writes a
    // bare line end, unlike a block with no strings. The opening {"", "A"} thus gives CR LF, A, CR
    // LF.
    job.opening = {"", "A"};
    job.perFile = {"-- <name>", ""};
    job.closing = {""};
    job.outputPath = (out.path() / "second.sql").string();
    run(job);
    EXPECT_EQ(out.readFile("second.sql"),
              "\r\nA\r\n"
              "-- \r\n\r\n"
              "-- a\r\n\r\n"
              "-- b\r\n\r\n"
              "\r\n")
        << ".hidden has an empty base name";
}

// Enough names for several directory reads and several slices of the work, with long shared
// prefixes and names that differ only in letter case past the first 16 bytes.
TEST_F(BuildScriptTest, ManyEntriesKeepTheOrderAcrossReadsAndThreads)
{
    const char* stems[] = {
        "Quarterly_Report_2024_", "quarterly_report_2024_", "QUARTERLY_REPORT_2024", "q", "Q_", "_x", "zeta."};
    std::vector<std::string> names;
    for (int i = 0; i < 20'000; ++i) {
        // 20,011 is prime, so i * 7919 % 20'011 differs for each i in the loop and no name
        // repeats. The numbers come out scattered: 0, 7919, 15838, 3746.
        names.push_back(stems[i % 7] + std::to_string(i * 7919 % 20'011) + (i % 3 == 0 ? ".TXT" : ".txt"));
        files.createEmptyFile(names.back());
    }
    // This reference order folds ASCII letters alone. The unsigned parameter keeps bytes above
    // 0x7F from turning negative, which would sort them before the letters.
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    std::sort(names.begin(), names.end(), [&](const std::string& l, const std::string& r) {
        for (std::size_t i = 0; i < std::min(l.size(), r.size()); ++i) {
            if (upper(l[i]) != upper(r[i]))
                return upper(l[i]) < upper(r[i]);
        }
        // Reached when one name is a prefix of the other, letter case aside: the shorter goes
        // first, and equal lengths fall back to byte order, so Q precedes q.
        return l.size() != r.size() ? l.size() < r.size() : l < r;
    });
    std::string expected;
    for (const auto& name : names)
        expected += "-- " + name + "\r\n";
    auto job = jobFor(files.dir());
    job.perFile = {"-- <nameExt>"};
    run(job);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both scripts, 20,000 lines each.
    EXPECT_TRUE(script() == expected) << "the order differs";
    EXPECT_EQ(log.lines.at(0), "Files processed: 20000");
}

TEST_F(BuildScriptTest, VersionOrderComparesTheNumbersOfTheVersionThenTheName)
{
    // Created in another order than either order lists them.
    const std::vector<std::string> inVersionOrder{
        "README.txt",  // no version: first
        "V1__init.sql",
        "v1.1__alpha.sql",  // same version: by name, letter case ignored
        "V1.1__Beta.sql",
        "V1_1__users.sql",
        "V02__zero_padded.sql",
        "V2__orders.sql",
        "V3__table9.sql",  // the 9 after "__" is not part of the version
        "V3.5__x.sql",
        "V10__items.sql",
        "V13__prices.sql",
        "V13.1__price_index.sql",
        "V13.1.5__x.sql",
        "V13.2__taxes.sql",
        "V13_10__rates.sql",
        "V18__views.sql",
        "V99999999999999999999999__far.sql",  // beyond 64 bits
        "V100000000000000000000000__farther.sql",
    };
    // Steps of 7 visit each of the 18 names once, as 7 and 18 share no factor: 0, 7, 14, 3 and so
    // on. With a list length divisible by 7, some files would never be created.
    for (std::size_t i = 0; i < inVersionOrder.size(); ++i)
        files.createEmptyFile(inVersionOrder[(i * 7) % inVersionOrder.size()]);
    auto job = jobFor(files.dir());
    job.perFile = {"-- <nameExt>"};
    job.order = zeltorav::EntryOrder::Version;
    run(job);
    std::string expected;
    for (const auto& name : inVersionOrder)
        expected += "-- " + name + "\r\n";
    EXPECT_EQ(script(), expected);

    job.order = zeltorav::EntryOrder::Name;
    run(job);
    // By name the characters decide: the 1 of V10 is less than the 2 of V2, the reverse of the
    // version order.
    EXPECT_LT(script().find("V10__items.sql"), script().find("V2__orders.sql")) << script();
}

// Versions in many directory reads and slices of the work: their merge keeps the version order.
TEST_F(BuildScriptTest, VersionOrderHoldsAcrossReadsAndThreads)
{
    constexpr int count = 10'000;
    // Splits a number into two version parts: 1234 gives 1.234, and 10 gives 0.10, which must
    // follow 0.9 although it sorts before 0.2 as text. Counting i upwards therefore yields the
    // expected order.
    const auto version = [](int i) { return std::to_string(i / 1000) + '.' + std::to_string(i % 1000); };
    for (int i = 0; i < count; ++i)
        files.createEmptyFile('V' + version(i * 7919 % count) + "__step.sql");
    auto job = jobFor(files.dir());
    // The name is cut at the last dot, so the dot inside the version stays and just .sql goes.
    job.perFile = {"-- <name>"};
    job.order = zeltorav::EntryOrder::Version;
    run(job);
    std::string expected;
    for (int i = 0; i < count; ++i)
        expected += "-- V" + version(i) + "__step\r\n";
    EXPECT_TRUE(script() == expected) << "the order differs";
}

// Each entry's block is larger than the pieces output is handed on in, and all of them together
// larger than what one slice may hold back while waiting for the writer.
TEST_F(BuildScriptTest, BlocksLargerThanTheOutputPiecesStayWholeAndInOrder)
{
    for (const char* name : {"e.sql", "d.sql", "c.sql", "b.sql", "a.sql"})
        files.writeFile(name);
    auto job = jobFor(files.dir());
    // Each line comes to 12 bytes with its CR LF, as in -- a-'sql', so one entry's block is 1.8 MB
    // and the five together are 9 MB.
    job.perFile.assign(150'000, "-- <name>-'<ext>'");
    run(job);
    std::string expected;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        for (std::size_t line = 0; line < job.perFile.size(); ++line)
            expected += "-- " + std::string(name) + "-'sql'\r\n";
    }
    EXPECT_EQ(script().size(), expected.size());
    EXPECT_TRUE(script() == expected) << "the blocks are out of order or cut";
}

// The window and the command line stop a run by throwing from the progress report, while
// worker threads are busy with the rest of it.
TEST_F(BuildScriptTest, ThrowingFromTheProgressReportStopsTheRunAndKeepsTheEarlierFile)
{
    for (int i = 0; i < 12'000; ++i)
        files.createEmptyFile("entry_" + std::to_string(i));
    out.writeFile("script.sql", "earlier");
    auto job = jobFor(files.dir());
    job.perFile.assign(200, "INSERT INTO files VALUES ('<nameExt>');");
    for (const auto phase : {zeltorav::RunProgress::Phase::Listing, zeltorav::RunProgress::Phase::Writing}) {
        // Throws at the first report of the chosen phase. A phase that reported nothing would let
        // the run finish, and EXPECT_THROW would fail.
        const auto stopAt = [phase](const zeltorav::RunProgress& progress) {
            if (progress.phase == phase)
                throw std::runtime_error("stopped");
        };
        // Calls buildScript directly because run passes no progress callback.
        EXPECT_THROW(buildScript(
                         job, log, [](const std::string&, const std::string&) {}, stopAt),
                     std::runtime_error);
        EXPECT_EQ(script(), "earlier");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1) << "no temporary file is left";
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(BuildScriptTest, PatternIsDirectoryPathAndMaskWithoutSeparator)
{
    files.writeFile("files/inside.txt");
    files.writeFile("files.sql");
    files.writeFile("filesystem");
    files.writeFile("other.txt");
    // Without a trailing separator the path and mask join to files*.*, which looks in the parent
    // folder for names beginning with files. The folder itself matches, its contents do not, and
    // *.* also accepts names without a dot.
    auto job = jobFor((files.path() / "files").string());
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(script(), "-- files\r\n-- files.sql\r\n-- filesystem\r\n");
}

TEST_F(BuildScriptTest, MissingDirectoryOrNoMatchIsNotAnError)
{
    files.writeFile("a.txt");
    // The cases are a missing folder, a mask that matches nothing, and a path that treats a file
    // as a folder. The opening and closing blocks are still written for each.
    for (const auto& [dir, mask] :
         {std::pair{files.dir() + "missing/", std::string("*.*")}, std::pair{files.dir(), std::string("*.none")},
          std::pair{files.dir() + "a.txt/", std::string("*")}}) {
        auto job = jobFor(dir, mask);
        job.opening = {"open"};
        job.perFile = {"<name>"};
        job.closing = {"close"};
        log.lines.clear();
        run(job);
        EXPECT_EQ(script(), "open\r\nclose\r\n") << dir << mask;
        EXPECT_EQ(log.lines.at(0), "Files processed: 0");
    }
}

TEST_F(BuildScriptTest, ExistingOutputIsReplacedOnlyAfterTheWarning)
{
    files.writeFile("a.txt");
    out.writeFile("script.sql", "old contents");
    auto job = jobFor(files.dir());
    job.perFile = {"-- <name>"};
    std::string contentsWhileWarning;
    // Reads the output from inside the warning callback, the one moment that shows the old file is
    // still there while the user is being told of its deletion.
    buildScript(job, log, [&](const std::string& text, const std::string& caption) {
        warnings.push_back({text, caption});
        contentsWhileWarning = script();
    });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "Deleting file " + job.outputPath + "...\r\nSave this file and click [Ok].");
    EXPECT_EQ(warnings[0].caption, " Warning");
    EXPECT_EQ(contentsWhileWarning, "old contents");
    EXPECT_EQ(script(), "-- a\r\n");
}

TEST_F(BuildScriptTest, TwoRunsAppendFourSummaryLines)
{
    auto job = jobFor(files.dir());
    run(job);
    run(job);
    EXPECT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(warnings.size(), 1u) << "the second run finds the first run's file";
}

TEST_F(BuildScriptTest, OutputFileInTheSearchedDirectoryIsNotListed)
{
    files.writeFile("a.txt");
    files.writeFile("script.sql", "earlier");
    auto job = jobFor(files.dir());
    job.outputPath = files.dir() + "script.sql";
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(files.readFile("script.sql"), "-- a.txt\r\n");
    // The two entries are a.txt and the script itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 2) << "no temporary file is left";
}

// A run that was killed leaves its temporary file where the file system cannot remove it unnamed: the next
// run must not take it for an entry, nor take names that only look alike for one.
TEST_F(BuildScriptTest, TemporaryFilesOfKilledRunsAreNotListed)
{
    // A leftover is a dot, the output file's name, another dot and six letters or digits.
    for (const char* leftover : {".script.sql.Ab12Z9", ".script.sql.XXXXXX", ".script.sql.000000"})
        files.writeFile(leftover, "a killed run's script");
    // Each of these misses that pattern in one respect: five characters, seven, a hyphen among
    // them, another file's name, or no leading dot. They must be listed.
    for (const char* entry :
         {".script.sql.Ab12Z", ".script.sql.Ab12Z90", ".script.sql.Ab-2Z9", ".other.sql.Ab12Z9", "script.sql.Ab12Z9"})
        files.writeFile(entry);
    auto job = jobFor(files.dir());
    job.outputPath = files.dir() + "script.sql";
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(files.readFile("script.sql"),
              "-- .other.sql.Ab12Z9\r\n-- .script.sql.Ab-2Z9\r\n-- .script.sql.Ab12Z\r\n-- .script.sql.Ab12Z90\r\n"
              "-- script.sql.Ab12Z9\r\n");
}

TEST_F(BuildScriptTest, HostileNamesAreQuotedInsideLiterals)
{
    files.writeFile("x'); DROP TABLE t; --.txt");
    auto job = jobFor(files.dir());
    job.perFile = {"INSERT INTO f VALUES ('<nameExt>'); -- <name>"};
    run(job);
    // The quote is doubled where the placeholder stands inside a literal, and left as it is in the
    // comment after it, where doubling would change the name.
    EXPECT_EQ(script(), "INSERT INTO f VALUES ('x''); DROP TABLE t; --.txt'); -- x'); DROP TABLE t; --\r\n");
}

TEST_F(BuildScriptTest, OutputNameOfTheLongestLengthIsAccepted)
{
    // 251 + 4 gives 255 bytes, the usual limit for a file name on Linux. A temporary name that
    // added a dot on each side and six characters would need 263 and fail.
    const std::string longest = std::string(251, 'x') + ".sql";
    out.writeFile(longest, "earlier");
    auto job = jobFor(files.dir());
    job.outputPath = out.dir() + longest;
    job.opening = {"x"};
    run(job);
    EXPECT_EQ(out.readFile(longest), "x\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1);
}

// /dev/stdout of a run whose output is redirected to a file: the path leads through an open
// descriptor's link, which must be written through, not replaced, and nothing is deleted.

}  // namespace
