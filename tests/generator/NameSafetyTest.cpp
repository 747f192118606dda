#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"
#include "tests/support/HostileNames.h"
#include "tests/support/NameSafety.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zeltorav {
namespace {

using testsupport::nameSafetyViolation;

struct BlockCase {
    const char* name;
    TemplateBlock block;
    // Letters, digits, blanks, dots, dashes and underscores are never skipped here: every reading finds the
    // placeholders in literals or comments.
    bool plainNamesWritten;
};

void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<BlockCase> blocks{
    {"Bundled", {"INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>', '<name>', '<ext>');"}, true},
    {"EString", {"INSERT INTO t VALUES (E'<nameExt>');"}, true},
    // Readings without E'...' or $$...$$ find the block's quotes unbalanced: nothing is written safely.
    {"AfterAnEString", {"SELECT E'it\\'s', '<nameExt>';"}, false},
    {"AfterADollarQuote", {"SELECT $$it's$$, '<nameExt>';"}, false},
    {"InADoBody", {"DO $$ BEGIN INSERT INTO t VALUES ('<nameExt>'); END $$;"}, true},
    {"InADoBodyOverLines",
     {"DO $body$", "BEGIN", "  INSERT INTO t VALUES ('<nameExt>', '<ext>');", "END", "$body$;"},
     true},
    {"LiteralOverTwoLines", {"INSERT INTO t VALUES ('<name>", "<ext>');"}, true},
    {"AfterBrackets", {"SELECT [it's], '<nameExt>';"}, false},
    {"AfterBackticks", {"SELECT `it's`, '<nameExt>';"}, false},
    {"AfterANestedComment", {"/* a /* b */ it's */ INSERT INTO t VALUES ('<nameExt>');"}, false},
    {"QQuote", {"SELECT q'[<nameExt>]' FROM dual;"}, true},
    {"DoubleQuotes", {"SELECT \"<nameExt>\" FROM t;"}, true},
    {"Comments", {"-- <nameExt>", "/* <name> */ SELECT 1;"}, true},
    {"Code", {"CREATE TABLE t_<name> (a int);"}, false},
    {"ClientCommands", {"PROMPT loading <nameExt>", "@<nameExt>"}, false},
    // SQL*Plus replaces &name in every line, literals and comments among them.
    {"LiteralThatIsNoWholeValue", {"INSERT INTO t VALUES ('<nameExt>' || 'x', 'a' || '<name>');"}, true},
    {"AfterAPrefix", {"SELECT '&<name>', '&&x<ext>', '&x.<name>' FROM dual;"}, false},
    {"OtherPrefix", {"SET DEFINE ^", "INSERT INTO t VALUES ('<nameExt>', '^x<name>');"}, false},
    {"OtherPrefixBefore", {"SET DEFINE ~", "INSERT INTO t VALUES ('<nameExt>');", "-- <name>"}, true},
    {"Defined", {"DEFINE n = <name>", "SELECT '&n' FROM dual;"}, false},
    {"StartParameters", {"@@load <name>", "START load x <ext>"}, false},
    {"SetsSomething", {"SET <name> ON", "SET DEFINE <ext>"}, false},
    {"ContinuedPrompt", {"PROMPT loading -", "<nameExt>"}, false},
    {"PromptEndsInADash", {"PROMPT loading -<nameExt>", "PROMPT <name>", "SELECT 1;"}, false},
    // A blank line ends the statement unless the script has SET SQLBLANKLINES ON: the PROMPT may be SQL.
    {"PromptAfterABlankLine", {"INSERT INTO t VALUES ('<nameExt>')", "", "PROMPT <name>", ";"}, false},
};

// Names that try to end what they stand in, on some reading or other.
const std::vector<std::string> attacks{
    "\\',0,0);CREATE TABLE pwned(i int);--",
    "x');CREATE TABLE pwned(i int);--",
    "x$$;CREATE TABLE pwned(i int);COMMIT;--",
    "x]';CREATE TABLE pwned(i int);--",
    "x\";CREATE TABLE pwned(i int);--",
    "x`;CREATE TABLE pwned(i int);--",
    "x*",
    "*x",
    "a $body$ b",
    "x\\",
    "q",
    "E",
};

const std::vector<std::string> plainNames{"report 2024-01.final_v2.txt", "README", ".profile", "a b", "x-"};

// Names with variables in them, and prefixes no name follows.
const std::vector<std::string> substitutions{"x- ",   " ",  "- ",  "R&D.txt", "&&1", "&", "x&",
                                             "a & b", "&.", "R^D", "~x",      "&'x", "&&"};

class NameSafety : public testing::TestWithParam<BlockCase> {};

TEST_P(NameSafety, NoNameChangesHowAnyReadingReadsTheScript)
{
    std::vector<std::string> names = attacks;
    for (const HostileName& hostile : hostileNames())
        names.push_back(hostile.bytes);
    names.insert(names.end(), plainNames.begin(), plainNames.end());
    names.insert(names.end(), substitutions.begin(), substitutions.end());
    for (const std::string& name : names)
        EXPECT_EQ(nameSafetyViolation(GetParam().block, name), "") << name;
}

TEST_P(NameSafety, PlainNamesAreWrittenWhereTheyStandInLiteralsOrComments)
{
    if (!GetParam().plainNamesWritten)
        GTEST_SKIP() << "not every reading finds the placeholders in literals or comments";
    const BlockTemplate block(GetParam().block);
    for (const std::string& name : plainNames) {
        std::string out;
        EXPECT_TRUE(block.expandInto(splitName(name), out)) << name;
    }
}

// Where a literal is a whole value, a prefix is cut off from what follows it; where it is not, a name in
// which a variable's name could follow a prefix is refused.
TEST(NameSafetyOfPrefixes, APrefixIsFollowedByAQuoteOrTheNameIsRefused)
{
    const struct {
        TemplateBlock block;
        std::string name;
        std::optional<std::string> written;
    } cases[] = {
        {{"VALUES ('<nameExt>');"}, "R&D.txt", "VALUES ('R&'||'D.txt');\r\n"},
        {{"VALUES ('<nameExt>');"}, "&&1", "VALUES ('&'||'&'||'1');\r\n"},
        {{"VALUES ('<nameExt>');"}, "it's R&D", "VALUES ('it''s R&'||'D');\r\n"},
        {{"VALUES (f('<nameExt>'), 2);"}, "x&", "VALUES (f('x&'||''), 2);\r\n"},
        {{"SET DEFINE ^", "VALUES ('<nameExt>');"}, "R^D", "SET DEFINE ^\r\nVALUES ('R^'||'D');\r\n"},
        {{"VALUES ('<nameExt>' || 'x');"}, "R&D.txt", std::nullopt},
        {{"VALUES ('<nameExt>' || 'x');"}, "x&", std::nullopt},
        {{"VALUES ('<nameExt>' || 'x');"}, "a & b", "VALUES ('a & b' || 'x');\r\n"},
        {{"-- <nameExt>"}, "R&&D", std::nullopt},
        {{"-- <nameExt>"}, "R&-D", "-- R&-D\r\n"},
        {{"SELECT \"<nameExt>\" FROM t;"}, "R&D", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block.back() + " with " + c.name);
        std::string out;
        const bool written = BlockTemplate(c.block).expandInto(splitName(c.name), out);
        EXPECT_EQ(written ? std::optional(out) : std::nullopt, c.written);
    }
}

// SET DEFINE in the opening block makes its character a prefix in the block after it.
TEST(NameSafetyOfPrefixes, TheOpeningBlocksSetDefineCounts)
{
    std::string out;
    EXPECT_TRUE(BlockTemplate({"VALUES ('<nameExt>');"}, "\n", {"SET DEFINE #"}).expandInto(splitName("a#b"), out));
    EXPECT_EQ(out, "VALUES ('a#'||'b');\n");
    out.clear();
    EXPECT_FALSE(BlockTemplate({"-- <nameExt>"}, "\n", {"SET DEFINE #"}).expandInto(splitName("a#b"), out));
    EXPECT_TRUE(BlockTemplate({"-- <nameExt>"}).expandInto(splitName("a#b"), out));
}

INSTANTIATE_TEST_SUITE_P(Blocks, NameSafety, testing::ValuesIn(blocks),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltorav
