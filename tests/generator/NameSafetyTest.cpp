#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"
#include "support/HostileNames.h"
#include "tests/generator/NameSafety.h"

#include <gtest/gtest.h>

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

class NameSafety : public testing::TestWithParam<BlockCase> {};

TEST_P(NameSafety, NoNameChangesHowAnyReadingReadsTheScript)
{
    std::vector<std::string> names = attacks;
    for (const HostileName& hostile : hostileNames())
        names.push_back(hostile.bytes);
    names.insert(names.end(), plainNames.begin(), plainNames.end());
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

INSTANTIATE_TEST_SUITE_P(Blocks, NameSafety, testing::ValuesIn(blocks),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltorav
