#include "generator/NameParts.h"
#include "tests/generator/LineExpansion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    const char* expected;  // nullptr: the entry is skipped
};

void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.entry) << " in " << testing::PrintToString(c.line);
}

class ExpandLine : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandLine, ReplacesPlaceholdersOfTheTemplateText)
{
    const auto& c = GetParam();
    const std::optional<std::string> expanded = expandLine(c.line, splitName(c.entry));
    if (c.expected)
        EXPECT_EQ(expanded, std::optional<std::string>(c.expected));
    else
        EXPECT_EQ(expanded, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Placeholders, ExpandLine,
                         testing::Values(ExpandCase{"a.b", "INSERT INTO f VALUES ('<Name>', '<EXT>', '<nameext>');",
                                                    "INSERT INTO f VALUES ('a', 'b', 'a.b');"},
                                         ExpandCase{"a.b", "'<nameExt>' = '<name>' + '<ext>'", "'a.b' = 'a' + 'b'"},
                                         ExpandCase{"x", "SELECT <name><name>", "SELECT xx"},
                                         ExpandCase{"a.b", "no placeholders here", "no placeholders here"},
                                         ExpandCase{"a.b", "", ""},
                                         ExpandCase{"a.b", "'<nam> <name <NAMEEXT>>'", "'<nam> <name a.b>'"},
                                         // Inserted text is never searched again.
                                         ExpandCase{"a<ext>.txt", "'<nameExt>'", "'a<ext>.txt'"},
                                         ExpandCase{"<name>.<ext>", "'<name>' '<ext>'", "'<name>' '<ext>'"}));

INSTANTIATE_TEST_SUITE_P(
    SqlContexts, ExpandLine,
    testing::Values(
        ExpandCase{"O'Brien.txt", "INSERT INTO f VALUES ('<nameExt>');", "INSERT INTO f VALUES ('O''Brien.txt');"},
        ExpandCase{"a\"b.txt", "SELECT \"<name>\" FROM t;", "SELECT \"a\"\"b\" FROM t;"},
        ExpandCase{"a\"b.txt", "SELECT '<name>';", "SELECT 'a\"b';"},
        ExpandCase{"it's.sql", "-- file '<name>'", "-- file 'it's'"},
        ExpandCase{"it's.sql", "/* '<name>' */ '<name>'", "/* 'it's' */ 'it''s'"},
        ExpandCase{"it's.sql", "'--' '<name>'", "'--' 'it''s'"}, ExpandCase{"it's.sql", "seq'<name>'", "seq'it''s'"},
        // As in the script splitter: a letter beyond ASCII goes on a word, and a blank opens no q-quote.
        ExpandCase{"it's.sql", "SELECT \xc3\xa9q'!<name>!' FROM dual;", "SELECT \xc3\xa9q'!it''s!' FROM dual;"},
        ExpandCase{"it's.sql", "SELECT q' <name> ' FROM dual;", "SELECT q' it''s ' FROM dual;"},
        ExpandCase{"report_2024.txt", "CREATE TABLE t_<name> (a int);", "CREATE TABLE t_report_2024 (a int);"},
        ExpandCase{"my file.txt", "PROMPT loading <nameExt>", "PROMPT loading my file.txt"},
        ExpandCase{"my file.txt", "SELECT U&'<nameExt>';", "SELECT U&'my file.txt';"}));

// Where the readings want other text, or no text is safe, the entry is left out.
INSTANTIATE_TEST_SUITE_P(
    Skipped, ExpandLine,
    testing::Values(
        // Oracle reads an @ line itself; SQL would open a literal there.
        ExpandCase{"O'Brien.txt", "@<nameExt>", nullptr},
        // In code a name must stay one word.
        ExpandCase{"a.b", "<nameExt> = 1", nullptr}, ExpandCase{"it's.sql", "'a''b' <name> 'x'", nullptr},
        ExpandCase{"README", "CREATE TABLE t (<ext> int);", nullptr},
        ExpandCase{"q", "SELECT <name>'[x]' FROM dual;", nullptr},
        // Oracle would take the name's first character for a q-quote's delimiter.
        ExpandCase{"it's.sql", "q'<name>'", nullptr},
        // PostgreSQL and SQLite read q'[...]' as q followed by a plain literal.
        ExpandCase{"it's.sql", "SELECT q'[<name>]' FROM t;", nullptr},
        // A backslash is an escape when PostgreSQL reads strings without standard_conforming_strings.
        ExpandCase{"a\\b", "SELECT '<name>';", nullptr},
        ExpandCase{"x$$", "DO $$ BEGIN PERFORM '<name>'; END $$;", nullptr},
        ExpandCase{"x*/y", "/* <name> */", nullptr}, ExpandCase{"x/", "/* <name>*/", nullptr},
        ExpandCase{"a]b", "SELECT [<name>] FROM t;", nullptr},
        // After the literal, UESCAPE may make any sign the escape character.
        ExpandCase{"a!0041", "SELECT U&'<nameExt>' UESCAPE '!';", nullptr}, ExpandCase{"a-", "PROMPT <name>", nullptr},
        // A block that ends inside a literal leaves every entry's context unknown.
        ExpandCase{"x", "SELECT '<name>", nullptr}));

}  // namespace
