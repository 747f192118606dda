#include "generator/NameParts.h"
#include "tests/generator/LineExpansion.h"

#include <gtest/gtest.h>

using zeltorav::testsupport::expandLine;
using zeltorav::splitName;

namespace {

struct SplitCase {
    const char* name;
    const char* base;
    const char* extension;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.name);
}

class SplitName : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitName, SplitsAtTheLastDot)
{
    const auto& c = GetParam();
    const auto parts = splitName(c.name);
    EXPECT_EQ(parts.fullName, c.name);
    EXPECT_EQ(parts.baseName, c.base);
    EXPECT_EQ(parts.extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Names, SplitName,
                         testing::Values(SplitCase{"report.final.txt", "report.final", "txt"},
                                         SplitCase{"README", "README", ""}, SplitCase{".profile", "", "profile"},
                                         SplitCase{"archive.", "archive", ""}, SplitCase{"data", "data", ""},
                                         SplitCase{"\xc3\xa9t\xc3\xa9.\xc3\xa7sv", "\xc3\xa9t\xc3\xa9", "\xc3\xa7sv"}));

struct ExpandCase {
    const char* entry;
    const char* line;
    const char* expected;
};

void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.entry) << " in " << testing::PrintToString(c.line);
}

class ExpandLine : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandLine, ReplacesPlaceholdersOfTheTemplateText)
{
    const auto& c = GetParam();
    EXPECT_EQ(expandLine(c.line, splitName(c.entry)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Placeholders, ExpandLine,
                         testing::Values(ExpandCase{"a.b", "INSERT INTO f VALUES ('<Name>', '<EXT>', '<nameext>');",
                                                    "INSERT INTO f VALUES ('a', 'b', 'a.b');"},
                                         ExpandCase{"a.b", "<nameExt> = <name> + <ext>", "a.b = a + b"},
                                         ExpandCase{"x", "<name><name>", "xx"},
                                         ExpandCase{"a.b", "no placeholders here", "no placeholders here"},
                                         ExpandCase{"a.b", "", ""},
                                         ExpandCase{"a.b", "<nam> <name <NAMEEXT>>", "<nam> <name a.b>"},
                                         // Inserted text is never searched again.
                                         ExpandCase{"a<ext>.txt", "<nameExt>", "a<ext>.txt"},
                                         ExpandCase{"<name>.<ext>", "'<name>' '<ext>'", "'<name>' '<ext>'"}));

INSTANTIATE_TEST_SUITE_P(
    SqlContexts, ExpandLine,
    testing::Values(
        ExpandCase{"O'Brien.txt", "INSERT INTO f VALUES ('<nameExt>');", "INSERT INTO f VALUES ('O''Brien.txt');"},
        ExpandCase{"O'Brien.txt", "@<nameExt>", "@O'Brien.txt"},
        ExpandCase{"a\"b.txt", "SELECT \"<name>\" FROM t;", "SELECT \"a\"\"b\" FROM t;"},
        ExpandCase{"a\"b.txt", "SELECT '<name>';", "SELECT 'a\"b';"},
        ExpandCase{"it's.sql", "SELECT q'[<name>]' FROM dual;", "SELECT q'[it's]' FROM dual;"},
        ExpandCase{"it's.sql", "SELECT Q'!<name>!', '<name>' FROM dual;", "SELECT Q'!it's!', 'it''s' FROM dual;"},
        ExpandCase{"it's.sql", "SELECT nq'{<name>}' FROM dual;", "SELECT nq'{it's}' FROM dual;"},
        ExpandCase{"it's.sql", "-- file '<name>'", "-- file 'it's'"},
        ExpandCase{"it's.sql", "/* '<name>' */ '<name>'", "/* 'it's' */ 'it''s'"},
        ExpandCase{"it's.sql", "'a''b' <name> 'x''<name>'", "'a''b' it's 'x''it''s'"},
        ExpandCase{"it's.sql", "'--' '<name>'", "'--' 'it''s'"}, ExpandCase{"it's.sql", "seq'<name>'", "seq'it''s'"},
        ExpandCase{"it's.sql", "q'<name>'", "q'it''s'"},
        // As in the script splitter: a letter beyond ASCII goes on a word, and a blank opens no q-quote.
        ExpandCase{"it's.sql", "SELECT \xc3\xa9q'!<name>!' FROM dual;", "SELECT \xc3\xa9q'!it''s!' FROM dual;"},
        ExpandCase{"it's.sql", "SELECT q' <name> ' FROM dual;", "SELECT q' it''s ' FROM dual;"}));

}  // namespace
