#include "common/LineReader.h"
#include "common/TextFile.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zeltorav;

std::vector<std::string> readLines(const std::string& path)
{
    LineReader reader(path, "Cannot open", "Cannot read");
    std::vector<std::string> lines;
    while (const std::string* line = reader.nextLine())
        lines.push_back(*line);
    return lines;
}

// Read a block at a time, the file must give the lines the whole text gives, also where a line break or the
// byte-order mark falls on the edge of a block.
TEST(LineReader, GivesTheLinesOfTheWholeText)
{
    constexpr std::size_t block = 65536;
    const std::string fill(block - 1, 'x');
    const std::string texts[] = {
        "",
        "one",
        "\n",
        "a\nb\r\nc\rd",
        "a\r\n\r\n\n\r",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBFselect 1;\r\n",
        "a\xEF\xBB\xBF\n",
        fill + "\r\nnext",
        fill + "\rnext",
        fill + "\r",
        fill + "x\r\n",
        fill + "xy\n" + fill + fill + "\r\n" + fill,
        std::string(3 * block + 5, 'y'),
    };
    TempDirectory folder;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20) + "... of " + std::to_string(text.size()) + " bytes");
        folder.writeFile("lines.sql", text);
        EXPECT_EQ(readLines((folder.path() / "lines.sql").string()), splitLines(withoutByteOrderMark(text)));
    }
}

}  // namespace
