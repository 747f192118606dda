#include "templates/TemplateFiles.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

using zeltorav::TemplateBlock;

namespace {

class RecordingHolder : public zeltorav::TemplateBlockHolder {
public:
    void setLines(const TemplateBlock& lines) override { this->lines = lines; }
    std::optional<TemplateBlock> lines;
};

TEST(SplitTemplateText, LineBreakRules)
{
    const struct {
        const char* text;
        TemplateBlock lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"a\r\r\n", {"a", ""}},
        {"no break", {"no break"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeltorav::splitTemplateText(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(LoadTemplates, FillsEachHolderFromItsFileAndLeavesMissingOnesAlone)
{
    TempDirectory folder;
    folder.writeFile("Zeltorav.2.sql", "INSERT '<name>';\r\n\xc3\xa9\r\n");
    RecordingHolder opening;
    RecordingHolder perFile;
    RecordingHolder closing;
    zeltorav::loadTemplates(opening, perFile, closing, folder.path());
    EXPECT_FALSE(opening.lines.has_value());
    EXPECT_EQ(perFile.lines, (TemplateBlock{"INSERT '<name>';", "\xc3\xa9"}));
    EXPECT_FALSE(closing.lines.has_value());
}

TEST(LoadTemplates, ReadErrorStopsTheLoadingAtThatFile)
{
    TempDirectory folder;
    folder.writeFile("Zeltorav.1.sql", "begin\n");
    std::filesystem::create_directory(folder.path() / "Zeltorav.2.sql");
    folder.writeFile("Zeltorav.3.sql", "end\n");
    RecordingHolder opening;
    RecordingHolder perFile;
    RecordingHolder closing;
    try {
        zeltorav::loadTemplates(opening, perFile, closing, folder.path());
        FAIL() << "expected a read error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Zeltorav.2.sql"), std::string::npos) << error.what();
    }
    EXPECT_EQ(opening.lines, TemplateBlock{"begin"});
    EXPECT_FALSE(perFile.lines.has_value());
    EXPECT_FALSE(closing.lines.has_value());
}

TEST(ReadTemplateFile, MissingFileIsAnErrorNamingIt)
{
    TempDirectory folder;
    const auto path = folder.path() / "absent.sql";
    try {
        zeltorav::readTemplateFile(path);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
    }
}

}  // namespace
