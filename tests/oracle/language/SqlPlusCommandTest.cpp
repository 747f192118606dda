/*
 * Feeds script lines to the splitter and checks the commands that come out, then checks the
 * replacing of substitution variables separately. The splitter tests go through one helper and
 * compare a command's kind, client kind, sent text, echoed text and first line with literals. One
 * table of command lines serves two of them: first each row is split alone, then with statements
 * following it, so a new row must hold in both settings. The substitution tests call their
 * functions directly, with a lookup callback standing in for the store of variables.
 */
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/Substitution.h"
#include "tests/support/SplitScript.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using Client = ScriptCommand::ClientKind;

// One row is a script line and what the splitter must make of it; the line itself is also the
// expected echo text.
struct CommandCase {
    std::string line;
    Client kind;
    // The expected sendText. For NotSupported and Host rows it is the command's full name in
    // capitals, so "A text" gives "APPEND" and "!ls" gives "HOST"; for the other kinds it is what
    // follows the command word.
    std::string argument;
};

// Each string is one script line without its line break, which is why expected texts of several
// lines are joined with "\n".
std::vector<ScriptCommand> split(Dialect dialect, const std::vector<std::string>& lines)
{
    return testsupport::splitScript(dialect, lines);
}

// Every SQL*Plus command word, at its shortest abbreviation and written out, with what the runner is given.
const std::vector<CommandCase> everyCommand{
    {"ACC x PROMPT 'Value: '", Client::Accept, "x PROMPT 'Value: '"},
    {"accept x", Client::Accept, "x"},
    {"A text", Client::NotSupported, "APPEND"},
    {"append text", Client::NotSupported, "APPEND"},
    {"ARCHIVE LOG LIST", Client::NotSupported, "ARCHIVE LOG"},
    {"ATTR t.a FORMAT A10", Client::NoEffect, "t.a FORMAT A10"},
    {"attribute", Client::NoEffect, ""},
    {"BRE ON dept", Client::NoEffect, "ON dept"},
    {"break", Client::NoEffect, ""},
    {"BTI OFF", Client::NoEffect, "OFF"},
    {"btitle off", Client::NoEffect, "off"},
    {"C /a/b/", Client::NotSupported, "CHANGE"},
    {"change /a/b/", Client::NotSupported, "CHANGE"},
    {"CL SCREEN", Client::NoEffect, "SCREEN"},
    {"clear columns", Client::NoEffect, "columns"},
    {"COL name FORMAT A20", Client::Column, "name FORMAT A20"},
    {"column v new_value w", Client::Column, "v new_value w"},
    {"COMP SUM OF x ON y", Client::NoEffect, "SUM OF x ON y"},
    {"compute", Client::NoEffect, ""},
    {"CONN scott/tiger@db", Client::SqlPlusConnect, "scott/tiger@db"},
    {"connect / as sysdba", Client::SqlPlusConnect, "/ as sysdba"},
    {"COPY FROM a@b CREATE t USING SELECT * FROM u", Client::NotSupported, "COPY"},
    {"copy to a@b insert t using select 1 from dual", Client::NotSupported, "COPY"},
    {"DEF x = 1", Client::Define, "x = 1"},
    {"define x = 'a;b';", Client::Define, "x = 'a;b';"},
    {"DEFINE", Client::Define, ""},
    {"DEL 3", Client::NotSupported, "DEL"},
    {"DESC emp", Client::Describe, "emp"},
    {"describe emp", Client::Describe, "emp"},
    {"DISC", Client::Disconnect, ""},
    {"disconnect", Client::Disconnect, ""},
    {"ED", Client::NotSupported, "EDIT"},
    {"edit file", Client::NotSupported, "EDIT"},
    {"EXEC dbms_output.put_line('x');", Client::Execute, "dbms_output.put_line('x')"},
    {"execute p", Client::Execute, "p"},
    {"GET file", Client::NotSupported, "GET"},
    {"HELP INDEX", Client::NotSupported, "HELP"},
    {"HO ls", Client::Host, "HOST"},
    {"host ls -l", Client::Host, "HOST"},
    {"!ls", Client::Host, "HOST"},
    {"$dir", Client::Host, "HOST"},
    {"I text", Client::NotSupported, "INPUT"},
    {"input", Client::NotSupported, "INPUT"},
    {"L", Client::NotSupported, "LIST"},
    {"list 1 2", Client::NotSupported, "LIST"},
    {"PASSW scott", Client::NotSupported, "PASSWORD"},
    {"password", Client::NotSupported, "PASSWORD"},
    {"PAU Press Enter", Client::NoEffect, "Press Enter"},
    {"pause", Client::NoEffect, ""},
    {"PRI v", Client::Print, "v"},
    {"print", Client::Print, ""},
    {"RECOVER DATABASE", Client::NotSupported, "RECOVER"},
    {"REPF OFF", Client::NoEffect, "OFF"},
    {"repfooter off", Client::NoEffect, "off"},
    {"REPH OFF", Client::NoEffect, "OFF"},
    {"repheader off", Client::NoEffect, "off"},
    {"R", Client::RunBuffer, ""},
    {"run", Client::RunBuffer, ""},
    {"SAV file", Client::NotSupported, "SAVE"},
    {"save file", Client::NotSupported, "SAVE"},
    {"SHO ERRORS", Client::Show, "ERRORS"},
    {"show errors;", Client::Show, "errors"},
    {"SHUTDOWN IMMEDIATE", Client::NotSupported, "SHUTDOWN"},
    {"SPO out.log", Client::Spool, "out.log"},
    {"spool off", Client::Spool, "off"},
    {"STARTUP", Client::NotSupported, "STARTUP"},
    {"STORE SET file", Client::NotSupported, "STORE"},
    {"TIMI START", Client::NoEffect, "START"},
    {"timing", Client::NoEffect, ""},
    {"TTI OFF", Client::NoEffect, "OFF"},
    {"ttitle off", Client::NoEffect, "off"},
    {"UNDEF x y", Client::Undefine, "x y"},
    {"undefine x", Client::Undefine, "x"},
    {"VAR n NUMBER", Client::Variable, "n NUMBER"},
    {"variable", Client::Variable, ""},
    {"WHENEVER SQLERROR EXIT FAILURE", Client::Whenever, "SQLERROR EXIT FAILURE"},
    {"whenever oserror continue", Client::Whenever, "oserror continue"},
    {"XQUERY for $i in (1) return $i", Client::NotSupported, "XQUERY"},
};

TEST(SqlPlusCommands, EveryCommandWordAndItsShortestAbbreviationIsOneClientCommand)
{
    // Every row has to hold in both dialects, so a word that is SQL in one of them can't go into
    // the shared table.
    for (const Dialect dialect : {Dialect::SqlPlus, Dialect::Sqlite}) {
        for (const CommandCase& c : everyCommand) {
            SCOPED_TRACE(c.line);
            const auto commands = split(dialect, {c.line});
            // ASSERT rather than EXPECT, because the lines below index the first element; a
            // failure here ends the whole test, leaving later rows unchecked.
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Client);
            EXPECT_EQ(commands[0].client, c.kind);
            EXPECT_EQ(commands[0].sendText, c.argument);
            // The echo keeps the line as typed, with its abbreviation and semicolon: "show
            // errors;" sends "errors" but echoes "show errors;".
            EXPECT_EQ(commands[0].echoText, c.line);
        }
    }
}

// Three sorts of near miss are covered: a word cut below its shortest form (AC against ACC), a
// word that merely begins with a command (DELETE, SAVEPOINT, RUNS), and a right word with the
// wrong follower. ARCHIVE needs LOG after it, and COPY is a client command when FROM or TO comes
// next, but not when a table name does.
TEST(SqlPlusCommands, NeitherTooShortAbbreviationsNorLongerWordsAreCommands)
{
    // The loop variable is a std::string, not auto, since the list holds character pointers and
    // those can't be added to ";" below.
    for (const std::string line : {"AC x",
                                   "ATT x",
                                   "BR x",
                                   "COM x",
                                   "CON x",
                                   "DE x",
                                   "DES x",
                                   "DIS x",
                                   "EXE x",
                                   "HOSTS x",
                                   "PAS x",
                                   "PR x",
                                   "REP x",
                                   "SH x",
                                   "SP x",
                                   "TIM x",
                                   "TT x",
                                   "UNDE x",
                                   "VA x",
                                   "WHEN x",
                                   "DELETE FROM t",
                                   "SAVEPOINT a",
                                   "COMMENT ON TABLE t IS 'x'",
                                   "ARCHIVE x",
                                   "COPY t FROM x",
                                   "RUNS x"}) {
        SCOPED_TRACE(line);
        const auto commands = split(Dialect::SqlPlus, {line + ";"});
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Sql);
    }
}

// What is SQL in a dialect stays the server's there.
TEST(SqlPlusCommands, WordsThatAreTheDialectsSqlStaySql)
{
    // The dialect is part of each case because the same word can change sides: EXEC is a client
    // command in the SqlPlus table above but SQL under Psql. Within SqlPlus the next word decides,
    // so SET TRANSACTION and SET ROLE are SQL.
    const struct {
        Dialect dialect;
        std::string line;
    } sqlCases[] = {
        {Dialect::Psql, "SHOW search_path;"},     {Dialect::Psql, "EXECUTE plan(1);"},
        {Dialect::Psql, "EXEC plan(1);"},         {Dialect::Psql, "COPY t FROM STDIN;"},
        {Dialect::Psql, "COPY t TO '/tmp/x';"},   {Dialect::Psql, "START TRANSACTION;"},
        {Dialect::Psql, "SET search_path TO x;"}, {Dialect::SqlPlus, "SET TRANSACTION READ ONLY;"},
        {Dialect::SqlPlus, "SET ROLE ALL;"},      {Dialect::SqlPlus, "COPY t FROM '/tmp/x';"},
        {Dialect::Sqlite, "DELETE FROM t;"},
    };
    for (const auto& c : sqlCases) {
        SCOPED_TRACE(c.line);
        const auto commands = split(c.dialect, {c.line});
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Sql);
    }
    // But psql has no DEFINE, no DESCRIBE and no host shortcut.
    for (const std::string line : {"DEFINE x = 1", "DESC t", "SHO ERRORS", "!ls", "WHENEVER SQLERROR EXIT"}) {
        SCOPED_TRACE(line);
        // No semicolon is added here: a client command ends with its line. Only the kind is
        // compared, not which client command it is.
        const auto commands = split(Dialect::Psql, {line});
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Client);
    }
}

// The lines after a command are never glued onto it: they are the commands they would be without it.
TEST(SqlPlusCommands, NoCommandIsGluedOntoTheLinesAfterIt)
{
    for (const CommandCase& c : everyCommand) {
        SCOPED_TRACE(c.line);
        // The eight lines after the command make three more: the CREATE, the block and the SELECT.
        // Each slash ends the statement before it and yields no command of its own.
        const auto commands = split(Dialect::SqlPlus, {c.line, "CREATE TABLE t (x INT);", "BEGIN", "  NULL;", "END;",
                                                       "/", "SELECT 1", "FROM dual", "/"});
        ASSERT_EQ(commands.size(), 4u);
        EXPECT_EQ(commands[0].client, c.kind);
        EXPECT_EQ(commands[1].sendText, "CREATE TABLE t (x INT)");
        EXPECT_EQ(commands[2].kind, ScriptCommand::Kind::PlSql);
        // A block keeps the semicolon after END, whereas the plain SQL statement above loses its
        // terminator.
        EXPECT_EQ(commands[2].sendText, "BEGIN\n  NULL;\nEND;");
        EXPECT_EQ(commands[2].firstLine, 3);
        EXPECT_EQ(commands[3].sendText, "SELECT 1\nFROM dual");
    }
}

// Only at a command's start: inside a statement the words are SQL.
TEST(SqlPlusCommands, InsideAStatementTheWordsAreSql)
{
    // "define" has a line to itself and "show;" opens one, so only the statement still being open
    // keeps them from being commands.
    const auto commands = split(Dialect::SqlPlus, {"SELECT a", "define", "FROM t;", "BEGIN", "  show;", "END;", "/"});
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].sendText, "SELECT a\ndefine\nFROM t");
    EXPECT_EQ(commands[1].sendText, "BEGIN\n  show;\nEND;");
}

TEST(SqlPlusCommands, AHyphenAtTheLineEndContinuesTheCommand)
{
    const auto commands =
        split(Dialect::SqlPlus, {"PROMPT one -", "two -", "three", "select 1 from dual;", "DEFINE x = -", "'a b'",
                                 "REM not -", "select 2 from dual;", "PROMPT a-b", "PROMPT -"});
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0].client, Client::Prompt);
    // The hyphen is dropped and the lines are joined with a space. The blank before the hyphen
    // stays too, hence two spaces: "one " + " " + "two ".
    EXPECT_EQ(commands[0].sendText, "one  two  three");
    // The echo, unlike the sent text, keeps the hyphens and line breaks.
    EXPECT_EQ(commands[0].echoText, "PROMPT one -\ntwo -\nthree");
    EXPECT_EQ(commands[0].firstLine, 1);
    EXPECT_EQ(commands[1].sendText, "select 1 from dual");
    EXPECT_EQ(commands[2].client, Client::Define);
    EXPECT_EQ(commands[2].sendText, "x =  'a b'");
    EXPECT_EQ(commands[2].firstLine, 5);
    // REMARK takes its line alone.
    EXPECT_EQ(commands[3].client, Client::Remark);
    EXPECT_EQ(commands[4].sendText, "select 2 from dual");
    // A hyphen inside the line is ordinary text.
    EXPECT_EQ(commands[5].sendText, "a-b");
    // A hyphen on the last line continues into nothing.
    EXPECT_EQ(commands[6].client, Client::Prompt);
    EXPECT_EQ(commands[6].sendText, "");

    // What the first line starts stays that command, whatever the words joined to it.
    const auto set = split(Dialect::SqlPlus, {"SET -", "TRANSACTION READ ONLY", "select 1 from dual;"});
    // Joined, the two lines would read SET TRANSACTION READ ONLY, which is SQL when written on one
    // line. The choice is made on the first line, so this stays a client SET and ends without a
    // semicolon, leaving the select separate.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].client, Client::Set);
    EXPECT_EQ(set[0].echoText, "SET -\nTRANSACTION READ ONLY");
    EXPECT_EQ(set[1].sendText, "select 1 from dual");
}

TEST(Substitution, ReplacesDefinedVariablesAndLeavesTheRestAsWritten)
{
    // Names are in capitals because the lookup receives them so, whatever the case in the text:
    // "&d" finds D and "&a_b" finds A_B.
    const std::map<std::string, std::string> defined{{"D", "Delta"}, {"X", "1"}, {"1", "first"}, {"A_B", "ab"}};
    std::vector<std::string> kept;
    // The callback gets keep as true for a doubled prefix and records those names. Returning
    // nullopt leaves the reference untouched, including its '.', as in "R&Q.txt".
    const VariableValue valueOf = [&](const std::string& name, bool keep) -> std::optional<std::string> {
        if (keep)
            kept.push_back(name);
        const auto found = defined.find(name);
        return found == defined.end() ? std::nullopt : std::optional(found->second);
    };
    // In "@@&&1..sql" the first '.' is consumed as the end of the name and the second survives,
    // giving "@@first.sql". A prefix with no name after it is copied as it stands, and only the
    // prefix given counts, so "&x" is plain text when the prefix is '^'.
    const struct {
        std::string line;
        char prefix;
        std::string result;
    } cases[] = {
        // The '.' after a name ends it and goes with it.
        {"R&D.txt", '&', "RDeltatxt"},
        {"R&d..txt", '&', "RDelta.txt"},
        {"R&Q.txt", '&', "R&Q.txt"},
        {"&&x + &X", '&', "1 + 1"},
        {"& x && &", '&', "& x && &"},
        {"&'||'D", '&', "&'||'D"},
        {"@@&&1..sql", '&', "@@first.sql"},
        {"&a_b&x", '&', "ab1"},
        {"^x &x", '^', "1 &x"},
        {"^^^x", '^', "^^1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(substituted(c.line, c.prefix, valueOf), c.result);
    }
    // Just "&&x" and "&&1" ask to be kept, once each and in case order. "^^^x" adds nothing: its
    // first two prefixes are copied and the third is a single one.
    EXPECT_EQ(kept, (std::vector<std::string>{"X", "1"}));
}

TEST(Substitution, SetDefineTakesOnOffOrOneCharacter)
{
    // Turning substitution off still leaves '&' as the prefix in the result.
    EXPECT_EQ(defineSettingOf("DEFINE OFF"), (DefineSetting{false, '&'}));
    // ON yields the default setting, while giving a character both sets the prefix and turns
    // substitution on.
    EXPECT_EQ(defineSettingOf("def on"), DefineSetting{});
    EXPECT_EQ(defineSettingOf("DEFINE ^"), (DefineSetting{true, '^'}));
    EXPECT_EQ(defineSettingOf("define '~'"), (DefineSetting{true, '~'}));
    // A letter, more than one character, a quote mark or no value at all gives no setting, and
    // neither does a different option such as ECHO.
    EXPECT_FALSE(defineSettingOf("DEFINE x"));
    EXPECT_FALSE(defineSettingOf("DEFINE ab"));
    EXPECT_FALSE(defineSettingOf("DEFINE '''"));
    EXPECT_FALSE(defineSettingOf("DEFINE"));
    EXPECT_FALSE(defineSettingOf("ECHO ON"));
    EXPECT_FALSE(setsDefine("DE x"));
    // Only the option word is tested here, not its value: "DEF x" counts as setting DEFINE
    // although x is refused as a prefix above.
    EXPECT_TRUE(setsDefine("DEF x"));
}

}  // namespace
}  // namespace zeltorav::oracle
