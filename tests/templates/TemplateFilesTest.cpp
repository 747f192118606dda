/*
 * Checks how template files are split into lines and how three numbered files fill the optional
 * blocks of a TemplateBlocks value. The tests put real files into a temporary folder and compare
 * the resulting blocks, or the text of the exception.
 */
#include "templates/TemplateFiles.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using zeltorav::TemplateBlock;

namespace {

TEST(ReadTemplateFile, LineBreakRules)
{
    // A lone CR, a lone LF and a CR LF pair are one break apiece, so "a\r\r\n" is two breaks and
    // gives "a" and "", while "\n\r" gives two empty lines. A break at the end adds no further
    // line.
    const struct {
        const char* text;
        TemplateBlock lines;
    } cases[] = {
        {"", {}},       {"a\r\nb\r\n", {"a", "b"}}, {"a\n\n", {"a", ""}},   {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}}, {"\n\r", {"", ""}},         {"a\r\r\n", {"a", ""}}, {"no break", {"no break"}},
    };
    TempDirectory folder;
    for (const auto& c : cases) {
        folder.writeFile("template.sql", c.text);
        EXPECT_EQ(zeltorav::readTemplateFile(folder.path() / "template.sql"), c.lines)
            << testing::PrintToString(c.text);
    }
}

TEST(LoadTemplates, FillsEachBlockFromItsFileAndLeavesMissingOnesAlone)
{
    TempDirectory folder;
    folder.writeFile("Zeltorav.2.sql", "INSERT '<name>';\r\n\xc3\xa9\r\n");
    zeltorav::TemplateBlocks blocks;
    // Set beforehand to show that a block whose file is missing keeps its old value.
    blocks.closing = TemplateBlock{"kept"};
    zeltorav::loadTemplates(blocks, folder.path());
    EXPECT_FALSE(blocks.opening.has_value());
    EXPECT_EQ(blocks.perFile, (TemplateBlock{"INSERT '<name>';", "\xc3\xa9"}));
    EXPECT_EQ(blocks.closing, TemplateBlock{"kept"});
}

TEST(LoadTemplates, ReadErrorStopsTheLoadingAtThatFile)
{
    TempDirectory folder;
    folder.writeFile("Zeltorav.1.sql", "begin\n");
    // A directory under the template's name exists but cannot be read as a file, so this is an
    // error, not a missing template to be passed over.
    std::filesystem::create_directory(folder.path() / "Zeltorav.2.sql");
    folder.writeFile("Zeltorav.3.sql", "end\n");
    zeltorav::TemplateBlocks blocks;
    try {
        zeltorav::loadTemplates(blocks, folder.path());
        FAIL() << "expected a read error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Zeltorav.2.sql"), std::string::npos) << error.what();
    }
    // The first block was filled before the error and stays, and the third file is not reached
    // although it exists.
    EXPECT_EQ(blocks.opening, TemplateBlock{"begin"});
    EXPECT_FALSE(blocks.perFile.has_value());
    EXPECT_FALSE(blocks.closing.has_value());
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
