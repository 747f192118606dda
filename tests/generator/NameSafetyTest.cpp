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
    TemplateBlock opening = {};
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
    // psql replaces :name, :'name', :"name" and :{?name}: a name must not choose the variable.
    {"PsqlReferenceInCode", {"SELECT :v<name>;"}, false},
    {"PsqlLiteralReference", {"SELECT :'<name>';"}, false},
    {"PsqlIdentifierReference", {"SELECT :\"x<name>\";"}, false},
    {"PsqlDefinedTest", {"SELECT :{?<name>};"}, false},
    {"PsqlReferenceInEcho", {"\\echo :<name>"}, false},
    {"PsqlCommandsThatKeepTheirText", {"\\set v '<name>'", "\\if <ext>", "\\endif", "\\c <nameExt>"}, false},
    {"PsqlEchoAndConditionals",
     {"\\echo <nameExt> '<name>'", "\\if false", "INSERT INTO t VALUES ('<ext>');", "\\endif"},
     false},
    {"NumberInCode", {"INSERT INTO t VALUES (<name>, <name>x, t.<name>, <name>.5, -<name>);"}, false},
    {"NumberAlone", {"INSERT INTO t VALUES (<name>, -<name>, (<name>));"}, false},
    {"LineStartInCode", {"CREATE TABLE t_<ext> (", "<name> int,", "<name>", "<ext>x int);"}, false},
    {"PsqlInclude", {"\\i <nameExt>", "\\ir <name>", "\\echo <nameExt> done"}, false},
    {"SqliteRead", {".read <nameExt>"}, false},
    {"PsqlEcho", {"\\echo <nameExt> done"}, false},
    // Blocks that start where the opening block leaves the script.
    {"CopyText", {"<nameExt>"}, true, {"CREATE TABLE names (n text);", "COPY names (n) FROM stdin;"}},
    {"CopyTextColumns", {"<name>\t<ext>\t\\N"}, true, {"COPY t (a, b, c) FROM stdin;"}},
    {"CopyCsvQuoted", {"\"", "<nameExt>", "\""}, true, {"COPY cp (v) FROM stdin (FORMAT csv);"}},
    {"CopyCsvFields", {"\"<nameExt>\",<name>,", "<ext>"}, false, {"COPY cp (a, b, c) FROM stdin WITH CSV HEADER;"}},
    {"InsideAStatement", {"('<nameExt>'),"}, true, {"INSERT INTO t VALUES"}},
    {"InsideALiteral", {"<nameExt>"}, true, {"INSERT INTO t VALUES ('"}},
    {"InsideAComment", {"<nameExt>"}, true, {"/*"}},
    // Openings that make another character the prefix.
    {"PrefixContinued", {"INSERT INTO t VALUES ('<nameExt>');", "-- <name>"}, false, {"SET -", "DEFINE ^"}},
    {"PrefixDefined", {"INSERT INTO t VALUES ('<nameExt>');", "-- <name>"}, false, {"DEFINE c = ^", "SET DEFINE &c"}},
    {"PrefixIncluded", {"INSERT INTO t VALUES ('<nameExt>');", "-- <name>"}, false, {"@setdef.sql"}},
    {"PrefixStarted", {"INSERT INTO t VALUES ('<nameExt>', '<name>');"}, true, {"START setdef", "@@setdef"}},
    {"PrefixOfANewValue",
     {"INSERT INTO t VALUES ('<nameExt>');", "SELECT n FROM t WHERE rowid = last_insert_rowid();"},
     true,
     {"COLUMN n NEW_VALUE last", "SET DEFINE &last"}},
    {"PrefixAccepted", {"INSERT INTO t VALUES ('<nameExt>');", "/* <ext> */"}, false, {"ACCEPT p", "SET DEF &p"}},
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

const std::vector<std::string> plainNames{"report 2024-01.final_v2.txt", "README", ".profile", "a b", "x-", "a  b"};

// Numbers, and words SQL*Plus takes for commands at a line's start.
const std::vector<std::string> codeWords{"1001.jpg", "42", "007", "1e5", "12a", "rem.txt", "DEF", "r", "$x", "amount"};

// Names with variables in them, and prefixes no name follows.
const std::vector<std::string> substitutions{"x- ",   " ",          "- ",  "R&D.txt", "&&1",        "&",  "x&",
                                             "a & b", "&.",         "R^D", "~x",      "&'x",        "&&", "a^_USER.txt",
                                             "^c",    "2^last.txt", "\\.", "a\\.",    "say \"hi\"", "a,b"};

class NameSafety : public testing::TestWithParam<BlockCase> {};

TEST_P(NameSafety, NoNameChangesHowAnyReadingReadsTheScript)
{
    std::vector<std::string> names = attacks;
    for (const HostileName& hostile : hostileNames())
        names.push_back(hostile.bytes);
    names.insert(names.end(), plainNames.begin(), plainNames.end());
    names.insert(names.end(), substitutions.begin(), substitutions.end());
    names.insert(names.end(), codeWords.begin(), codeWords.end());
    for (const std::string& name : names)
        EXPECT_EQ(nameSafetyViolation(GetParam().block, name, GetParam().opening), "") << name;
}

TEST_P(NameSafety, PlainNamesAreWrittenWhereTheyStandInLiteralsOrComments)
{
    if (!GetParam().plainNamesWritten)
        GTEST_SKIP() << "not every reading finds the placeholders in literals or comments";
    const BlockTemplate block(GetParam().block, "\r\n", GetParam().opening);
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

// In code a name of digits alone is a number where nothing beside it makes it another token; at a line's start
// SQL*Plus's reading refuses only what SQL*Plus would take for a command.
TEST(NameSafetyInCode, NumbersAreWrittenAndOnlyCommandWordsAreRefusedAtALinesStart)
{
    const struct {
        TemplateBlock block;
        std::vector<std::string> written;
        std::vector<std::string> refused;
    } cases[] = {
        {{"INSERT INTO t VALUES (<name>);"}, {"1001.jpg", "42.txt", "007"}, {"12a.txt", "1e5", "4 2"}},
        {{"SELECT <name>x, t.<name>, <name>.5 FROM t;"}, {}, {"42"}},
        {{"CREATE TABLE t (", "<name> int", ");"},
         {"amount.txt", "de", "value", "rem1", "42"},
         {"rem.txt", "PROMPT", "def", "Run", "a", "set", "start", "exit", "quit", "$x", "spo"}},
        {{"CREATE TABLE t (", "<name>x int", ");"}, {"amount1"}, {"amount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block.front());
        const BlockTemplate block(c.block);
        for (const std::string& name : c.written) {
            std::string out;
            EXPECT_TRUE(block.expandInto(splitName(name), out)) << name;
            EXPECT_NE(out.find(splitName(name).baseName), std::string::npos) << out;
        }
        for (const std::string& name : c.refused) {
            std::string out;
            EXPECT_FALSE(block.expandInto(splitName(name), out)) << name;
        }
    }
}

// The per-entry block is read where the opening block leaves the script: here inside COPY's data, where a
// name is written as the data's format wants it, and none may end the data.
TEST(NameSafetyInCopyData, NamesAreWrittenAsTheFormatWantsAndNoneEndsTheData)
{
    const TemplateBlock text{"CREATE TABLE names (n text);", "COPY names (n) FROM stdin;"};
    const TemplateBlock csv{"COPY cp (v) FROM stdin (FORMAT csv);"};
    const struct {
        TemplateBlock opening;
        TemplateBlock block;
        std::string name;
        std::optional<std::string> written;
    } cases[] = {
        {text, {"<nameExt>"}, "alpha.txt", "alpha.txt\n"},
        {text, {"<nameExt>"}, "a b.csv", "a b.csv\n"},
        {text, {"<nameExt>"}, "O'Brien.txt", "O'Brien.txt\n"},
        {text, {"<nameExt>"}, "back\\slash.txt", "back\\\\slash.txt\n"},
        {text, {"<nameExt>"}, "\\.", "\\\\.\n"},
        {text, {"<nameExt>"}, "R&D.txt", "R&D.txt\n"},
        {text, {"<nameExt>"}, "say \"hi\".txt", "say \"hi\".txt\n"},
        {text, {"<nameExt>"}, "a&_USER.txt", std::nullopt},
        {text, {"<name>\t<ext>"}, "a.b", "a\tb\n"},
        {text, {"\\<nameExt>"}, "x", std::nullopt},
        {{"COPY names (n) FROM stdin WITH (FORMAT text, HEADER);"}, {"<nameExt>"}, "a\\b", "a\\\\b\n"},
        {{"COPY names (n) FROM stdin WITH DELIMITER ',';"}, {"<nameExt>"}, "a", std::nullopt},
        {csv, {"\"", "<nameExt>", "\""}, "say \"hi\".txt", "\"\nsay \"\"hi\"\".txt\n\"\n"},
        {csv, {"\"", "<nameExt>", "\""}, "back\\slash, too", "\"\nback\\slash, too\n\"\n"},
        {csv, {"\"", "<nameExt>", "\""}, "\\.", std::nullopt},
        {csv, {"\"<nameExt>\""}, "\\.", "\"\\.\"\n"},
        {csv, {"<nameExt>,<name>"}, "a b.txt", "a b.txt,a b\n"},
        {csv, {"<nameExt>,<name>"}, "a,b.txt", std::nullopt},
        {csv, {"<nameExt>,<name>"}, "say \"hi\"", std::nullopt},
        {csv, {"<nameExt>"}, "\\.", std::nullopt},
        {csv, {"\\<nameExt>"}, ".", std::nullopt},
        // Not back where it started: the second entry would be read as the end of a quoted field.
        {csv, {"\"<nameExt>"}, "a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening.back() + " / " + c.block.front() + " with " + c.name);
        std::string out;
        const bool written = BlockTemplate(c.block, "\n", c.opening).expandInto(splitName(c.name), out);
        EXPECT_EQ(written ? std::optional(out) : std::nullopt, c.written);
    }
}

// A line of psql's or the sqlite3 shell's own is read by that client; elsewhere it is SQL that fails, which
// plain text in it leaves so.
TEST(NameSafetyOfClientLines, IncludeLinesWritePlainFileNamesAsTheyAre)
{
    for (const char* line : {"\\i <nameExt>", "\\ir <nameExt>", ".read <nameExt>"}) {
        SCOPED_TRACE(line);
        const BlockTemplate block({line});
        for (const std::string name : {"V1__init.sql", "my-file.sql", "x-", "2024.sql", "E"}) {
            std::string out;
            EXPECT_TRUE(block.expandInto(splitName(name), out)) << name;
        }
        for (const std::string name : {"a b.sql", "a;b.sql", "it's.sql", "a\"b", "a&b.sql", "a/*b", "$x"}) {
            std::string out;
            EXPECT_FALSE(block.expandInto(splitName(name), out)) << name;
        }
    }
    // Another client's dot line, left "." by a name without an extension, would end SQL*Plus's statement.
    const BlockTemplate dot({".<ext>"});
    for (const std::string name : {"README", "a. ", "a.  "}) {
        std::string out;
        EXPECT_FALSE(dot.expandInto(splitName(name), out)) << name;
    }
    std::string dotted;
    EXPECT_TRUE(dot.expandInto(splitName("a.txt"), dotted));
    // psql joins \echo's words by one blank.
    const BlockTemplate echo({"\\echo loading <nameExt> now"});
    std::string out;
    EXPECT_TRUE(echo.expandInto(splitName("a b.sql"), out));
    for (const std::string name : {"a  b.sql", "a ", " a"}) {
        out.clear();
        EXPECT_FALSE(echo.expandInto(splitName(name), out)) << name;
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
