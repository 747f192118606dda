#include "common/PathText.h"
#include "common/TextFile.h"
#include "tests/generator/BuildScriptFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The names a run wrote, one per line of "-- <nameExt>", where any name is safe.
std::vector<std::string> writtenNames(const std::string& script)
{
    std::vector<std::string> names;
    for (const auto& line : zeltorav::splitLines(script))
        names.push_back(line.substr(3));
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class FolderListingTest : public BuildScriptTest {
protected:
    std::vector<std::string> listedNames(const std::string& dirPath, const std::string& outputPath)
    {
        auto job = jobFor(dirPath);
        job.outputPath = outputPath;
        job.perFile = {"-- <nameExt>"};
        run(job);
        return writtenNames(zeltorav::readFileBytes(outputPath, "Cannot open", "Cannot read"));
    }
};

// Names from the Basic Multilingual Plane and beyond it, whose UTF-16 takes surrogate pairs, and
// right-to-left scripts: each is listed as its own UTF-8 bytes.
TEST_F(FolderListingTest, NamesInEveryScriptAreListedAsTheirUtf8Bytes)
{
    const std::vector<std::string> names{
        "caf\xc3\xa9.txt",                                                               // café
        "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac.txt",          // Ελληνικά
        "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9.txt",                  // Русский
        "\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa.txt",                                  // עברית
        "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a.txt",                                          // عربي
        "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80.txt",  // हिन्दी
        "\xe4\xb8\xad\xe6\x96\x87.txt",                                                  // 中文
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",                                      // 日本語
        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4.txt",                                      // 한국어
        "\xf0\x9f\x98\x80-\xf0\x90\x8d\x88.txt",                                         // 😀-𐍈
        "plain.txt"};
    for (const auto& name : names)
        files.writeFile(name, "x");
    EXPECT_EQ(sorted(listedNames(files.dir(), zeltorav::utf8Text(out.path() / "script.sql"))), sorted(names));
    EXPECT_EQ(log.lines.at(0), "Files processed: " + std::to_string(names.size()));
}

// Neither a leading dot, which hides a name from ls, nor read-only entries, files or folders, keep an entry
// out of the listing.
TEST_F(FolderListingTest, HiddenAndReadOnlyEntriesAreListed)
{
    files.writeFile(".hidden.txt");
    files.writeFile("read-only.txt");
    std::filesystem::create_directory(files.path() / "read-only folder");
    for (const char* name : {"read-only.txt", "read-only folder"})
        std::filesystem::permissions(files.path() / name,
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                                         | std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    const auto names = listedNames(files.dir(), zeltorav::utf8Text(out.path() / "script.sql"));
    for (const char* name : {"read-only.txt", "read-only folder"})
        std::filesystem::permissions(files.path() / name, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{".hidden.txt", "read-only folder", "read-only.txt"}));
}

// Deeper than the 260 characters of Windows' MAX_PATH, with the script written there too.
TEST_F(FolderListingTest, FolderBeyondTheShortPathLimitIsListedAndWrittenTo)
{
    std::string deep;
    for (char c = 'a'; c <= 'e'; ++c)
        deep += std::string(60, c) + "/";
    files.writeFile(deep + "one.txt");
    files.writeFile(deep + "two.txt");
    const std::string folder = files.dir() + deep;
    ASSERT_GT(folder.size(), 260u);
    EXPECT_EQ(sorted(listedNames(folder, folder + "script.sql")), (std::vector<std::string>{"one.txt", "two.txt"}));
}

}  // namespace
