/*
 * Pins how a script is cut into commands for SQL*Plus, psql and SQLite, how file text is cut into
 * lines, and what sqlKindOf tells about a statement. The split cases are rows of tables: each
 * script goes through splitScriptLines and the splitter, and the result is compared with commands
 * put together by small builders such as sql, block and client, while PrintTo makes a mismatch
 * readable. Later tests drive a ScriptSplitter by hand, where it matters when a command is
 * completed or a setting changed. There addLine takes the lines in order and finish comes last,
 * since it hands over a command still open.
 */
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/StatementKind.h"
#include "tests/support/SplitScript.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zeltorav::oracle {

// No default in these switches: a kind added later draws a -Wswitch warning instead of a wrong name.
const char* nameOf(ScriptCommand::Kind kind)
{
    switch (kind) {
    case ScriptCommand::Kind::Sql: return "Sql";
    case ScriptCommand::Kind::PlSql: return "PlSql";
    case ScriptCommand::Kind::Client: return "Client";
    }
    // Reached only by a value that is none of the enumerators, as each case above returns.
    return "?";
}

std::string nameOf(ScriptCommand::ClientKind client)
{
    // The word comes from the table of client commands, so a kind with a row there needs no name
    // here. A kind for which the lookup gives null prints as None.
    const ClientCommandRow* row = clientCommandRow(client);
    return row ? std::string(row->word) : std::string("None");
}

// Readable failures: a command prints as its kind, line and both texts.
void PrintTo(const ScriptCommand& command, std::ostream* out)
{
    *out << nameOf(command.kind) << '/' << nameOf(command.client) << " line " << command.firstLine << " send=\""
         << command.sendText << "\" echo=\"" << command.echoText << "\" data=\"" << command.copyData << '"'
         << (command.kept ? " kept" : "") << (command.copyDataFollow ? " data follow" : "");
    // The brackets keep arguments apart that hold blanks or are empty: the two arguments of \echo
    // 'a b' c print as [a b] [c] and not as three words.
    for (const std::string& argument : command.arguments)
        *out << " [" << argument << ']';
    if (!command.refusal.empty())
        *out << " refused: " << command.refusal;
    // Asks whether a prefix is present, not whether it has any text, so an empty prefix still
    // prints as gset.
    if (command.psql.gsetPrefix)
        *out << " gset " << *command.psql.gsetPrefix;
    if (command.psql.together)
        *out << " together";
}

namespace {

using Client = ScriptCommand::ClientKind;

// Takes the echo before the text to send, the reverse of sql(); both are strings, so the compiler
// does not notice a swap. Fields not set here keep their defaults, and kept, copyIn, gset and the
// other helpers change them afterwards.
ScriptCommand command(ScriptCommand::Kind kind, Client client, std::string echo, std::string send, int line)
{
    ScriptCommand made;
    made.kind = kind;
    made.client = client;
    made.echoText = std::move(echo);
    made.sendText = std::move(send);
    made.firstLine = line;
    return made;
}

// For a statement whose echo is not just its text with a ';'. A comment before the statement on
// its first line, a comment after the ';' and a line break before it are echoed, while a statement
// ended by '/' or by the end of the script has no ';' in its echo.
ScriptCommand sql(std::string send, std::string echo, int line)
{
    return command(ScriptCommand::Kind::Sql, Client::None, std::move(echo), std::move(send), line);
}

// A statement ended by ';' alone: the echo is the text with its ';'.
ScriptCommand sql(std::string send, int line)
{
    // The echo has to be built before send is moved from.
    std::string echo = send + ';';
    return sql(std::move(send), std::move(echo), line);
}

// For a PL/SQL block, whose echo and sent text are the same. Its semicolons stay, the last one
// included, and the '/' or '.' line that ends it is in neither text.
ScriptCommand block(std::string text, int line)
{
    // Both parameters need the text, and C++ leaves the order in which arguments are evaluated
    // open, so it must not be moved into one of them.
    return command(ScriptCommand::Kind::PlSql, Client::None, text, text, line);
}

// The argument travels in sendText, without the command word and without a closing ';', while the
// echo shows the line as written: "exec p(1);" gives "p(1)" to send and "exec p(1);" to echo.
ScriptCommand client(Client kind, std::string argument, std::string echo, int line)
{
    return command(ScriptCommand::Kind::Client, kind, std::move(echo), std::move(argument), line);
}

// A psql backslash command the runner carries out by its word.
ScriptCommand psql(std::string word, std::vector<std::string> arguments, std::string echo, int line)
{
    // sendText holds the word with its backslash, and arguments the words after it with their
    // quotes resolved: \echo 'it''s\tdone' twice gives one argument with an apostrophe and a tab
    // in it, then "twice". Commands with a ClientKind of their own, such as \i and \restrict, are
    // expected through client() instead.
    ScriptCommand made = client(Client::Psql, std::move(word), std::move(echo), line);
    made.arguments = std::move(arguments);
    return made;
}

// A "/" or RUN line: SQL*Plus's buffer runs again.
ScriptCommand runBuffer(std::string echo, int line)
{
    // sendText stays empty, since the text to run is the one already in the buffer. The echo keeps
    // blanks before the '/' but not those after it: "  /  " echoes as "  /".
    return client(Client::RunBuffer, {}, std::move(echo), line);
}

// Ended by a "." line: into the buffer, not run.
ScriptCommand kept(ScriptCommand command)
{
    // A blank line does the same to an open SQL*Plus statement, so the expectations for blank
    // lines use this too.
    command.kept = true;
    return command;
}

// The data have a line end after each line, also after a last line that had none in the script,
// and leave out the closing \. line: "1\n2" up to the end of the script gives "1\n2\n". With no
// data lines copyData is empty, and the expected command is then the same as one from sql().
ScriptCommand copyIn(std::string send, std::string data, int line)
{
    ScriptCommand command = sql(std::move(send), line);
    command.copyData = std::move(data);
    return command;
}

// psql's \gset and \; sendings.
ScriptCommand gset(ScriptCommand command, std::string prefix)
{
    // The \gset and its prefix show in the echo but not in the text sent: "select 1 as x \gset p_"
    // sends "select 1 as x" and leaves "p_" here.
    command.psql.gsetPrefix = std::move(prefix);
    return command;
}

ScriptCommand together(ScriptCommand command)
{
    // For statements joined by \; into one command: "select 3 \; select 4;" sends "select 3 ;
    // select 4" in one piece, where a plain ';' would have made two commands.
    command.psql.together = true;
    return command;
}

struct SplitCase {
    // Becomes part of the test's name through caseName, so it has to be unique within its table
    // and made of letters, digits and underscores, or GoogleTest rejects it.
    const char* name;
    // The text as a file would hold it, with its line ends and any byte-order mark; split() cuts
    // it into lines.
    std::string script;
    // The full result in the order in which the commands are completed; an extra, missing or
    // reordered one fails the case.
    std::vector<ScriptCommand> commands;
};

// Without this overload GoogleTest would print the row's raw bytes. It has to stay in the
// namespace of SplitCase to be found.
void PrintTo(const SplitCase& splitCase, std::ostream* out)
{
    *out << splitCase.name;
}

// GoogleTest appends the returned text to the test's name, so one row can be picked with a filter,
// such as Oracle/SqlPlusScripts.SplitIntoCommands/NoSubstitution.
std::string caseName(const testing::TestParamInfo<SplitCase>& info)
{
    return info.param.name;
}

// splitScriptLines comes first, so line ends and a leading byte-order mark are gone before the
// splitter sees the text. A test of the splitter's own handling of the mark, or of the moment a
// command is completed, has to call addLine itself.
std::vector<ScriptCommand> split(Dialect dialect, const std::string& script)
{
    return testsupport::splitScript(dialect, splitScriptLines(script));
}

// Empty fixtures, one for each dialect: a table is bound to a fixture by name, and the fixture's
// test fixes the dialect, so rows cannot be run under the rules of another client.
class SqlPlusScripts : public testing::TestWithParam<SplitCase> {};
class PsqlScripts : public testing::TestWithParam<SplitCase> {};
class SqliteScripts : public testing::TestWithParam<SplitCase> {};

TEST_P(SqlPlusScripts, SplitIntoCommands)
{
    EXPECT_EQ(split(Dialect::SqlPlus, GetParam().script), GetParam().commands);
}

TEST_P(PsqlScripts, SplitIntoCommands)
{
    EXPECT_EQ(split(Dialect::Psql, GetParam().script), GetParam().commands);
}

TEST_P(SqliteScripts, SplitIntoCommands)
{
    EXPECT_EQ(split(Dialect::Sqlite, GetParam().script), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Oracle, SqlPlusScripts,
    testing::Values(
        SplitCase{"SemicolonEndsAndIsNotSent",
                  "create table t (a number);\ninsert into t values (1);\n",
                  {sql("create table t (a number)", 1), sql("insert into t values (1)", 2)}},
        SplitCase{"BlankLineEndsAStatementWithoutRunningIt",
                  "select a\n\n  from t\n \t\nwhere a = 1;\n",
                  {kept(sql("select a", "select a", 1)), kept(sql("from t", "  from t", 3)), sql("where a = 1", 5)}},
        SplitCase{"SlashAfterABlankLineRunsTheStatement",
                  "-- first\n\nupdate t\n   set a = 2\n\n/\n",
                  {kept(sql("update t\n   set a = 2", "update t\n   set a = 2", 3)), runBuffer("/", 6)}},
        SplitCase{"BlankLinesInBlocksLiteralsAndCommentsStay",
                  "begin\n\n  null;\n\nend;\n/\ncreate procedure p as\n\nbegin null; end;\n/\n"
                  "insert into t values ('a\n\nb') /* c\n\n */;\n",
                  {block("begin\n\n  null;\n\nend;", 1), block("create procedure p as\n\nbegin null; end;", 7),
                   sql("insert into t values ('a\n\nb') /* c\n\n */", 11)}},
        SplitCase{"CommentAfterTheSemicolon",
                  "select 1 from dual; -- first\nselect 2 from dual;  /* second */\n",
                  {sql("select 1 from dual", "select 1 from dual; -- first", 1),
                   sql("select 2 from dual", "select 2 from dual;  /* second */", 2)}},
        SplitCase{"SemicolonsInLiteralsIdentifiersAndComments",
                  "insert into \"T;1\" values ('a;\nb;', 'it''s; fine') -- not; here;\n/* nor;\n here; */ ;\n",
                  {sql("insert into \"T;1\" values ('a;\nb;', 'it''s; fine') -- not; here;\n/* nor;\n here; */",
                       "insert into \"T;1\" values ('a;\nb;', 'it''s; fine') -- not; here;\n/* nor;\n here; */ ;", 1)}},
        SplitCase{"QuoteLiteralsWithAnyDelimiter",
                  "select q'[a;']', Q'{b';}', q'(c)'';)', q'<d;>', q'!e;'!', nq'#f;#' from dual;\n",
                  {sql("select q'[a;']', Q'{b';}', q'(c)'';)', q'<d;>', q'!e;'!', nq'#f;#' from dual", 1)}},
        SplitCase{"QuoteLiteralOverLinesHidesSlashAndSemicolon",
                  "select q'<x;\n/\n;>' from dual;\n",
                  {sql("select q'<x;\n/\n;>' from dual", 1)}},
        SplitCase{
            "AnonymousBlocksKeepTheirSemicolons",
            "begin\n  null;\nend;\n/\nDECLARE\n  n number := 1;\nBEGIN\n  n := n + 1;\nEND;\n/\n",
            {block("begin\n  null;\nend;", 1), block("DECLARE\n  n number := 1;\nBEGIN\n  n := n + 1;\nEND;", 5)}},
        SplitCase{
            "StoredUnitsAreBlocks",
            "create or replace procedure p is\nbegin\n  null;\nend;\n/\n"
            "CREATE OR REPLACE\n  EDITIONABLE PACKAGE BODY pkg AS\n  PROCEDURE q IS BEGIN NULL; END;\nEND pkg;\n/\n"
            "create trigger tr before insert on t for each row\nbegin\n  :new.a := 1;\nend;\n/\n"
            "create type pt as object (a number);\n/\n"
            "create function f return number as language java name 'F.f() return int';\n/\n",
            {block("create or replace procedure p is\nbegin\n  null;\nend;", 1),
             block("CREATE OR REPLACE\n  EDITIONABLE PACKAGE BODY pkg AS\n  PROCEDURE q IS BEGIN NULL; END;\nEND pkg;",
                   6),
             block("create trigger tr before insert on t for each row\nbegin\n  :new.a := 1;\nend;", 11),
             block("create type pt as object (a number);", 16),
             block("create function f return number as language java name 'F.f() return int';", 18)}},
        SplitCase{"JavaSourceAndLibraryAreBlocks",
                  "create or replace and compile java source named \"J\" as\npublic class J { static int f() { return "
                  "1; } }\n/\n"
                  "create noneditionable library l as '/x.so';\n/\n",
                  {block("create or replace and compile java source named \"J\" as\npublic class J { static int f() { "
                         "return 1; } }",
                         1),
                   block("create noneditionable library l as '/x.so';", 4)}},
        SplitCase{"WithFunctionIsABlock",
                  "WITH FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\nSELECT f FROM dual\n/\n",
                  {block("WITH FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\nSELECT f FROM dual", 1)}},
        SplitCase{
            "OtherCreateAndWithAreNotBlocks",
            "create or replace view v as select 1 x from dual;\nwith w as (select 1 x from dual)\nselect * from w;\n"
            "create\nor replace synonym s for t;\n",
            {sql("create or replace view v as select 1 x from dual", 1),
             sql("with w as (select 1 x from dual)\nselect * from w", 2),
             sql("create\nor replace synonym s for t", 4)}},
        SplitCase{"SlashAfterSemicolonRunsTheBufferAgain",
                  "select 1 from dual;\n/\n  /  \nbegin null; end;\n/\n/\n",
                  {sql("select 1 from dual", 1), runBuffer("/", 2), runBuffer("  /", 3), block("begin null; end;", 4),
                   runBuffer("/", 6)}},
        SplitCase{"SlashEndsAStatementWithoutSemicolon",
                  "update t\n   set a = 2\n  /  \n",
                  {sql("update t\n   set a = 2", "update t\n   set a = 2", 1)}},
        SplitCase{"DotEndsABlockWithoutRunningIt",
                  "begin\n  null;\nend;\n.\nselect 1\n.\nselect 2 from dual;\n",
                  {kept(block("begin\n  null;\nend;", 1)), kept(sql("select 1", "select 1", 5)),
                   sql("select 2 from dual", 7)}},
        SplitCase{"SlashOrRunAfterADotRunsTheBlock",
                  "begin\n  null;\nend;\n.\n/\nselect 1\n.\nrun\n.\n",
                  {kept(block("begin\n  null;\nend;", 1)), runBuffer("/", 5), kept(sql("select 1", "select 1", 6)),
                   client(Client::RunBuffer, {}, "run", 8)}},
        SplitCase{"SlashWithOtherTextIsDivision",
                  "select 10 /\n2 from dual;\nselect 8\n/ 4 from dual;\n",
                  {sql("select 10 /\n2 from dual", 1), sql("select 8\n/ 4 from dual", 3)}},
        SplitCase{"SlashInsideACommentOfABlockIsText",
                  "begin\n/*\n/\n*/\n  null;\nend;\n/\n",
                  {block("begin\n/*\n/\n*/\n  null;\nend;", 1)}},
        SplitCase{"CommentsInABlockHideQuotes",
                  "begin\n  -- don't stop here\n  null; /* it's fine */\nend;\n/\n",
                  {block("begin\n  -- don't stop here\n  null; /* it's fine */\nend;", 1)}},
        SplitCase{
            "ClientCommandsInAnyCaseAndAbbreviated",
            "REM a remark\nrem\nRemark x; y\nPROMPT Hello; world\npro  spaced \nSET ECHO ON;\nset serveroutput on size "
            "10000\n"
            "@setup\n@@ sub/part.sql\nSTA other.sql\nstart x&1\nExit\nquit success;\n",
            {client(Client::Remark, "a remark", "REM a remark", 1), client(Client::Remark, "", "rem", 2),
             client(Client::Remark, "x; y", "Remark x; y", 3),
             client(Client::Prompt, "Hello; world", "PROMPT Hello; world", 4),
             client(Client::Prompt, "spaced", "pro  spaced", 5), client(Client::Set, "ECHO ON", "SET ECHO ON;", 6),
             client(Client::Set, "serveroutput on size 10000", "set serveroutput on size 10000", 7),
             client(Client::Start, "setup", "@setup", 8),
             client(Client::StartRelative, "sub/part.sql", "@@ sub/part.sql", 9),
             client(Client::Start, "other.sql", "STA other.sql", 10), client(Client::Start, "x&1", "start x&1", 11),
             client(Client::Exit, "", "Exit", 12), client(Client::Exit, "success", "quit success;", 13)}},
        SplitCase{
            "SqlPlusCommandsAreNeverGluedToTheLinesAfterThem",
            "WHENEVER SQLERROR EXIT FAILURE ROLLBACK\nspo install.log\nconn scott/tiger@db\nexec p(1);\n"
            "show errors\nDESC emp\nvar n NUMBER\nprint n\nDISCONNECT\nSPOOL OFF\nselect 1 from dual;\n",
            {client(Client::Whenever, "SQLERROR EXIT FAILURE ROLLBACK", "WHENEVER SQLERROR EXIT FAILURE ROLLBACK", 1),
             client(Client::Spool, "install.log", "spo install.log", 2),
             client(Client::SqlPlusConnect, "scott/tiger@db", "conn scott/tiger@db", 3),
             client(Client::Execute, "p(1)", "exec p(1);", 4), client(Client::Show, "errors", "show errors", 5),
             client(Client::Describe, "emp", "DESC emp", 6), client(Client::Variable, "n NUMBER", "var n NUMBER", 7),
             client(Client::Print, "n", "print n", 8), client(Client::Disconnect, "", "DISCONNECT", 9),
             client(Client::Spool, "OFF", "SPOOL OFF", 10), sql("select 1 from dual", 11)}},
        SplitCase{"WordsThatOnlyLookLikeClientCommands",
                  "re x;\nprocedures_list;\nset transaction read only;\nremarks;\n",
                  {sql("re x", 1), sql("procedures_list", 2), sql("set transaction read only", 3), sql("remarks", 4)}},
        SplitCase{"ClientCommandOnlyAtTheStartOfACommand",
                  "select 1\nprompt not a prompt\nfrom dual;\nbegin\n@inside\nend;\n/\n",
                  {sql("select 1\nprompt not a prompt\nfrom dual", 1), block("begin\n@inside\nend;", 4)}},
        SplitCase{"LeadingCommentLinesAreNotPartOfTheCommand",
                  "-- header\n\n/* block\n   comment */\n/* here */ select 1 from dual;\n",
                  {sql("select 1 from dual", "/* here */ select 1 from dual;", 5)}},
        SplitCase{"CommentOpenAfterTheSemicolonLeadsTheNextStatement",
                  "select 1 from dual; /* note\n still note */ select 2 from dual;\nselect 3 from dual; /* a\n b */\n",
                  {sql("select 1 from dual", 1),
                   sql("select 2 from dual", "/* note\n still note */ select 2 from dual;", 2),
                   sql("select 3 from dual", 3)}},
        SplitCase{"TwoStatementsOnOneLine",
                  "select 1 from dual;  select 2 from dual; -- both\n",
                  {sql("select 1 from dual", 1), sql("select 2 from dual", "select 2 from dual; -- both", 1)}},
        SplitCase{"LoneSemicolonsAreEmptyStatements", "select 1 from dual;\n;\n ; ;\n", {sql("select 1 from dual", 1)}},
        SplitCase{"CommentLinesBeforeALoneSemicolonGoWithIt",
                  "/* a\n b */;select 1 from dual;\n",
                  {sql("select 1 from dual", 2)}},
        SplitCase{"FinalCommandWithoutTerminatorStillRuns",
                  "select 1 from dual;\nselect 2\nfrom dual",
                  {sql("select 1 from dual", 1), sql("select 2\nfrom dual", "select 2\nfrom dual", 2)}},
        SplitCase{"FinalBlockWithoutSlashStillRuns", "begin\n  null;\nend;", {block("begin\n  null;\nend;", 1)}},
        SplitCase{"CarriageReturnLineEnds",
                  "select 1 from dual;\r\nselect 2\r\nfrom dual;\r\n/\r\nbegin null; end;\r/\r",
                  {sql("select 1 from dual", 1), sql("select 2\nfrom dual", 2), runBuffer("/", 4),
                   block("begin null; end;", 5)}},
        SplitCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBFselect 1 from dual;\n", {sql("select 1 from dual", 1)}},
        SplitCase{"NoSubstitution", "select '&x', &y from dual;\n", {sql("select '&x', &y from dual", 1)}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    PostgreSql, PsqlScripts,
    testing::Values(
        SplitCase{"EverySemicolonEndsAStatement",
                  "select 1; select 2;\nselect\n  3;\n",
                  {sql("select 1", 1), sql("select 2", 1), sql("select\n  3", 2)}},
        SplitCase{"DollarQuotedBodies",
                  "create function f() returns int as $$\nbegin\n  return 1;\nend;\n$$ language plpgsql;\n"
                  "do $body$ begin perform $$;$$; end $body$;\n",
                  {sql("create function f() returns int as $$\nbegin\n  return 1;\nend;\n$$ language plpgsql", 1),
                   sql("do $body$ begin perform $$;$$; end $body$", 6)}},
        SplitCase{"ParametersAndIdentifiersWithDollarsAreNotQuotes",
                  "prepare p as select $1; execute p(1);\nselect a$b$ from t; select 2;\n",
                  {sql("prepare p as select $1", 1), sql("execute p(1)", 1), sql("select a$b$ from t", 2),
                   sql("select 2", 2)}},
        SplitCase{"EscapeStringsAndStandardStrings", "select E'x\\';y', 'z\\';\n", {sql("select E'x\\';y', 'z\\'", 1)}},
        SplitCase{"NestedComments",
                  "select 1 /* outer /* inner; */ still; */;\nselect \"a;b\" from t;\n",
                  {sql("select 1 /* outer /* inner; */ still; */", 1), sql("select \"a;b\" from t", 2)}},
        SplitCase{
            "SemicolonInsideParentheses",
            "create rule r as on insert to t do also (insert into a values (1); insert into b values (2));\n",
            {sql("create rule r as on insert to t do also (insert into a values (1); insert into b values (2))", 1)}},
        SplitCase{
            "BeginAtomicBodies",
            "create function f() returns int language sql\nbegin atomic\n  select case when true then 1 end;\nend;\n"
            "create or replace procedure p() language sql begin atomic insert into t values (1); end;\n",
            {sql("create function f() returns int language sql\nbegin atomic\n  select case when true then 1 end;\nend",
                 1),
             sql("create or replace procedure p() language sql begin atomic insert into t values (1); end", 5)}},
        SplitCase{"NoBlockMode",
                  "begin;\ninsert into t values (1);\ncommit;\ndeclare c cursor for select 1;\n",
                  {sql("begin", 1), sql("insert into t values (1)", 2), sql("commit", 3),
                   sql("declare c cursor for select 1", 4)}},
        SplitCase{"SlashLines", "select 1\n/\nselect 2;\n/\n", {sql("select 1", "select 1", 1), sql("select 2", 3)}},
        SplitCase{"ExecuteAndShowAreTheServers",
                  "EXECUTE p(1);\nexec p(2);\nSHOW search_path;\nDESC t\nWHENEVER SQLERROR EXIT\nshow errors;\n",
                  {sql("EXECUTE p(1)", 1), sql("exec p(2)", 2), sql("SHOW search_path", 3),
                   client(Client::Describe, "t", "DESC t", 4),
                   client(Client::Whenever, "SQLERROR EXIT", "WHENEVER SQLERROR EXIT", 5),
                   client(Client::Show, "errors", "show errors;", 6)}},
        SplitCase{"EverySetAndStartAreSql",
                  "SET search_path TO public;\nset client_min_messages = warning;\nSET TIME ZONE 'UTC';\nSET x=y;\n"
                  "SET ECHO ON;\nstart transaction;\nPROMPT ok\n",
                  {sql("SET search_path TO public", 1), sql("set client_min_messages = warning", 2),
                   sql("SET TIME ZONE 'UTC'", 3), sql("SET x=y", 4), sql("SET ECHO ON", 5), sql("start transaction", 6),
                   client(Client::Prompt, "ok", "PROMPT ok", 7)}},
        SplitCase{"BackslashCommandsOfEveryKind",
                  "\\set ON_ERROR_STOP on\n  \\echo 'it''s\\tdone' twice\n\\qecho q\n\\restrict Ab1\n"
                  "\\unrestrict Ab1\n\\i 'my file.sql'\n\\include_relative sub/x.sql\n\\ir y.sql\n\\c other\n"
                  "\\connect a b\n\\dt+ t*\n\\.\n",
                  {psql("\\set", {"ON_ERROR_STOP", "on"}, "\\set ON_ERROR_STOP on", 1),
                   psql("\\echo", {"it's\tdone", "twice"}, "\\echo 'it''s\\tdone' twice", 2),
                   psql("\\qecho", {"q"}, "\\qecho q", 3), client(Client::Restrict, "Ab1", "\\restrict Ab1", 4),
                   client(Client::Unrestrict, "Ab1", "\\unrestrict Ab1", 5),
                   client(Client::Include, "my file.sql", "\\i 'my file.sql'", 6),
                   client(Client::IncludeRelative, "sub/x.sql", "\\include_relative sub/x.sql", 7),
                   client(Client::IncludeRelative, "y.sql", "\\ir y.sql", 8), psql("\\c", {"other"}, "\\c other", 9),
                   psql("\\connect", {"a", "b"}, "\\connect a b", 10), psql("\\dt+", {"t*"}, "\\dt+ t*", 11),
                   psql("\\.", {}, "\\.", 12)}},
        SplitCase{"BackslashLinesAreNeverGluedToTheLinesAfterThem",
                  "\\restrict K\nCREATE TABLE t (a int);\n\\set x 1\nselect 1;\nselect\n\\echo inside\n  2;\n"
                  "select '\n\\echo literal\n';\n",
                  {client(Client::Restrict, "K", "\\restrict K", 1), sql("CREATE TABLE t (a int)", 2),
                   psql("\\set", {"x", "1"}, "\\set x 1", 3), sql("select 1", 4),
                   psql("\\echo", {"inside"}, "\\echo inside", 6), sql("select\n\n  2", 5),
                   sql("select '\n\\echo literal\n'", 8)}},
        SplitCase{
            "CopyDataUpToTheEndLine",
            "COPY t (a, b) FROM stdin;\n1\tx;\n\\echo data\n\\.\nselect 1;\nCOPY (select 'from stdin') TO STDOUT;\n"
            "copy t from stdin with (format csv);\n\\.\n",
            {copyIn("COPY t (a, b) FROM stdin", "1\tx;\n\\echo data\n", 1), sql("select 1", 5),
             sql("COPY (select 'from stdin') TO STDOUT", 6), copyIn("copy t from stdin with (format csv)", "", 7)}},
        SplitCase{
            "CopyFollowedOnItsLineTakesNoData",
            "copy t from stdin; select 1;\n2;\ncopy t from stdin; -- data follow\n3\n\\.\n",
            {sql("copy t from stdin", 1), sql("select 1", 1), sql("2", 2), copyIn("copy t from stdin", "3\n", 3)}},
        SplitCase{
            "CopyDataRunToTheEndOfTheScript", "copy t from stdin;\n1\n2", {copyIn("copy t from stdin", "1\n2\n", 1)}},
        SplitCase{"BackslashCommandsAfterSqlOnALine",
                  "select 1 as x \\gset p_\nselect 2 \\g\n\\g\nselect 3 \\; select 4;\nselect '\\g' \\echo a\n;\n"
                  "select 5 \\r\nselect 6 \\:x;\n",
                  {gset(sql("select 1 as x", "select 1 as x \\gset p_", 1), "p_"), sql("select 2", "select 2 \\g", 2),
                   sql("select 2", "\\g", 3), together(sql("select 3 ; select 4", "select 3 \\; select 4;", 4)),
                   psql("\\echo", {"a"}, "\\echo a", 5), sql("select '\\g'", "select '\\g' \n;", 5),
                   psql("\\r", {}, "\\r", 7), sql("select 6 :x", "select 6 \\:x;", 8)}},
        SplitCase{"BranchesNotTakenSendNothing",
                  "\\if false\nselect 1;\n\\echo no\n\\if true\n\\endif\n\\elif true\nselect 2;\n\\else\n"
                  "select 3;\n\\endif\n",
                  {psql("\\if", {"false"}, "\\if false", 1), psql("\\if", {"true"}, "\\if true", 4),
                   psql("\\endif", {}, "\\endif", 5), psql("\\elif", {"true"}, "\\elif true", 6), sql("select 2", 7),
                   psql("\\else", {}, "\\else", 8), psql("\\endif", {}, "\\endif", 10)}},
        SplitCase{"CarriageReturnsAndNoFinalLineEnd",
                  "\xEF\xBB\xBFselect 1;\r\nselect 2\r\n  from t",
                  {sql("select 1", 1), sql("select 2\n  from t", "select 2\n  from t", 2)}}),
    caseName);

// The rules for SQLite. A dot command counts only in the first column and where a command may
// start: the indented .read x is SQL, and so is the .mode inside the open select. A '/' or ';' on
// a line of its own ends a statement and leaves the line break before it in the text sent, so
// "create table t(a)" ended by '/' is sent with a final "\n". A '/' after a completed statement
// yields nothing, where SQL*Plus would run the buffer again. A trigger keeps its semicolons up to
// the one after its end.
INSTANTIATE_TEST_SUITE_P(
    SQLite, SqliteScripts,
    testing::Values(SplitCase{"StatementsOnOneLine",
                              "create table t(a);insert into t values(1);\n",
                              {sql("create table t(a)", 1), sql("insert into t values(1)", 1)}},
                    SplitCase{"TriggerBodyKeepsItsSemicolons",
                              "create trigger tr after insert on t\nbegin\n  update t set a = a + 1;\n  insert into "
                              "log values ('x;y');\nend;\n"
                              "insert into t values (2);\n",
                              {sql("create trigger tr after insert on t\nbegin\n  update t set a = a + 1;\n  insert "
                                   "into log values ('x;y');\nend",
                                   1),
                               sql("insert into t values (2)", 6)}},
                    SplitCase{"QuotedNamesOfEveryKind",
                              "select [a;b], `c;d`, \"e;f\", 'g'';h' from t; -- tail; comment\n",
                              {sql("select [a;b], `c;d`, \"e;f\", 'g'';h' from t",
                                   "select [a;b], `c;d`, \"e;f\", 'g'';h' from t; -- tail; comment", 1)}},
                    SplitCase{"CommentsDoNotNest", "select 1 /* a /* b */;\n", {sql("select 1 /* a /* b */", 1)}},
                    SplitCase{"BlankLinesBelongToTheStatement",
                              "select a\n\n  from t\n\nwhere a = 1;\n",
                              {sql("select a\n\n  from t\n\nwhere a = 1", 1)}},
                    SplitCase{"SlashAndClientCommands",
                              "PROMPT loading\ncreate table t(a)\n/\nselect 1;\n/\n@data.sql\nexit\n",
                              {client(Client::Prompt, "loading", "PROMPT loading", 1),
                               sql("create table t(a)\n", "create table t(a)", 2), sql("select 1", 4),
                               client(Client::Start, "data.sql", "@data.sql", 6), client(Client::Exit, "", "exit", 7)}},
                    SplitCase{"DotCommandsAtTheStartOfACommand",
                              ".read 'my data.sql'\n.mode csv\ncreate table t(a);\n# a shell comment\n.headers on\n"
                              "select 1\n.mode\n;\n .read x\n;\n",
                              {client(Client::Include, "my data.sql", ".read 'my data.sql'", 1),
                               client(Client::ShellNotSupported, ".mode", ".mode csv", 2), sql("create table t(a)", 3),
                               client(Client::Remark, "", "# a shell comment", 4),
                               client(Client::ShellNotSupported, ".headers", ".headers on", 5),
                               sql("select 1\n.mode\n", "select 1\n.mode\n;", 6), sql(".read x\n", " .read x\n;", 9)}},
                    SplitCase{"CopyDataAreNeverReadAsSql",
                              "copy t from stdin;\nx'); drop table t; --\n\\.\nselect 1;\n",
                              {copyIn("copy t from stdin", "x'); drop table t; --\n", 1), sql("select 1", 4)}},
                    SplitCase{"UnfinishedTriggerRunsAtTheEnd",
                              "create trigger tr after insert on t begin\n  select 1;\r\n",
                              {sql("create trigger tr after insert on t begin\n  select 1;",
                                   "create trigger tr after insert on t begin\n  select 1;", 1)}}),
    caseName);

// psql reads U&'...' without backslash escapes whatever standard_conforming_strings says; '...' takes them
// when it is off.
TEST(ScriptSplitter, UnicodeStringsTakeNoBackslashEscapes)
{
    ScriptSplitter splitter(Dialect::Psql);
    // Has to come before the line is added, since the setting decides where the literals on that
    // line end.
    splitter.setBackslashStrings(true);
    std::vector<ScriptCommand> commands;
    // If the backslash escaped the quote in U&'\', the literal would stay open and swallow the
    // first ';'. It closes there instead, while in 'a\';b' the escape keeps both the quote and the
    // ';' inside. One line therefore gives two commands.
    splitter.addLine("select U&'\\' as u; select 'a\\';b' as e;", commands);
    splitter.finish(commands);
    EXPECT_EQ(commands, (std::vector<ScriptCommand>{sql("select U&'\\' as u", "select U&'\\' as u;", 1),
                                                    sql("select 'a\\';b' as e", 1)}));
}

// The runner acts on each command as soon as its last line is read, so a command must not wait for more.
TEST(ScriptSplitter, CompletesEachCommandOnTheLineThatEndsIt)
{
    const std::vector<std::string> lines = {"select 1", "from dual;", "begin",    "  null;",
                                            "end;",     "/",          "PROMPT x", "select 2"};
    // The running total after each line, not what that line adds. "from dual;" completes the first
    // command; the block from "begin" to "end;" adds none until its '/' makes it 2; PROMPT is
    // complete at once and makes it 3; "select 2" stays open.
    const std::vector<std::size_t> completedAfter = {0, 1, 1, 1, 1, 2, 3, 3};
    ScriptSplitter splitter(Dialect::SqlPlus);
    std::vector<ScriptCommand> commands;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        splitter.addLine(lines[i], commands);
        // A command held back makes the size too small, and one closed too early makes it too
        // large, so both mistakes show on the line where they happen.
        EXPECT_EQ(commands.size(), completedAfter[i]) << "after line " << i + 1 << ": " << lines[i];
    }
    // "select 2" has no terminator, and only finish tells the splitter that no more lines will
    // come.
    splitter.finish(commands);
    // Has to stop the test on failure, because back() on an empty vector is undefined.
    ASSERT_EQ(commands.size(), 4u);
    // The splitter counts lines by itself across addLine calls, so the eighth line is expected as
    // 8.
    EXPECT_EQ(commands.back(), sql("select 2", "select 2", 8));
}

// SQL*Plus's SET SQLBLANKLINES ON, which the runner passes on, makes a blank line part of the statement.
TEST(ScriptSplitter, KeepsBlankLinesInAStatementWhenAsked)
{
    ScriptSplitter splitter(Dialect::SqlPlus);
    std::vector<ScriptCommand> commands;
    splitter.setBlankLinesKept(true);
    for (const char* line : {"select a", "", "from t;"})
        splitter.addLine(line, commands);
    splitter.setBlankLinesKept(false);
    for (const char* line : {"select b", "", "from t;"})
        splitter.addLine(line, commands);
    splitter.finish(commands);
    EXPECT_EQ(commands, (std::vector<ScriptCommand>{sql("select a\n\nfrom t", 1), kept(sql("select b", "select b", 4)),
                                                    sql("from t", 6)}));
}

// Lines may reach the splitter without splitScriptLines, for instance a script set line by line.
TEST(ScriptSplitter, SkipsAByteOrderMarkOnTheFirstLineOnly)
{
    ScriptSplitter splitter(Dialect::SqlPlus);
    std::vector<ScriptCommand> commands;
    // With the mark dropped, REM stands at the start of the line and is read as a client command;
    // the echo has no mark either.
    splitter.addLine("\xEF\xBB\xBFREM first", commands);
    // Here the three bytes stay in front of REM and hide the word, so the line opens an SQL
    // statement. It has no terminator and is completed by finish.
    splitter.addLine("\xEF\xBB\xBFREM second", commands);
    splitter.finish(commands);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], client(Client::Remark, "first", "REM first", 1));
    EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Sql);
}

struct LinesCase {
    const char* name;
    std::string text;
    // The lines without their line ends: an empty line is an empty string here, and empty text
    // gives no lines at all.
    std::vector<std::string> lines;
};

// Prints the name rather than the text, whose carriage returns and line feeds would break up the
// output.
void PrintTo(const LinesCase& linesCase, std::ostream* out)
{
    *out << linesCase.name;
}

// splitScriptLines takes no dialect, so one table serves scripts for all the clients.
class ScriptLines : public testing::TestWithParam<LinesCase> {};

TEST_P(ScriptLines, SplitAtEveryKindOfLineEnd)
{
    EXPECT_EQ(splitScriptLines(GetParam().text), GetParam().lines);
}

// A line feed, a carriage return and the pair "\r\n" each end one line, but "\n\r" is two ends.
// "a\n\r\n\rb\n\n" therefore gives a, an empty line ended by "\r\n", another ended by "\r", then b
// and a last empty line. A line end at the very end of the text closes its line without starting a
// new one. A byte-order mark is dropped at the start of the text and kept as ordinary bytes on a
// later line.
INSTANTIATE_TEST_SUITE_P(FileText, ScriptLines,
                         testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"NoFinalLineEnd", "a\nb", {"a", "b"}},
                                         LinesCase{"FinalLineEndAddsNoLine", "a\n", {"a"}},
                                         LinesCase{"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
                                         LinesCase{"LoneCarriageReturn", "a\rb\r", {"a", "b"}},
                                         LinesCase{"EmptyLinesKept", "a\n\r\n\rb\n\n", {"a", "", "", "b", ""}},
                                         LinesCase{"ByteOrderMarkSkipped",
                                                   "\xEF\xBB\xBF"
                                                   "a\r\n",
                                                   {"a"}},
                                         LinesCase{"ByteOrderMarkOnlyAtTheStart",
                                                   "a\n\xEF\xBB\xBF"
                                                   "b",
                                                   {"a",
                                                    "\xEF\xBB\xBF"
                                                    "b"}}),
                         [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// Only a rollback to a savepoint leaves the transaction open, which the runner has to know.
TEST(StatementKind, RollbackToSavepointIsTold)
{
    // The name may follow TO with or without the word SAVEPOINT, and WORK may stand before TO;
    // letter case does not matter.
    EXPECT_TRUE(sqlKindOf("rollback to savepoint s").toSavepoint);
    EXPECT_TRUE(sqlKindOf("ROLLBACK WORK TO s").toSavepoint);
    // Without TO the whole transaction ends. If the flag were set here, the runner would take the
    // transaction to be still open.
    EXPECT_FALSE(sqlKindOf("rollback").toSavepoint);
    EXPECT_FALSE(sqlKindOf("rollback work").toSavepoint);
    // By its verb a rollback to a savepoint is a Rollback like any other, so code that needs to
    // know whether the transaction ended has to look at toSavepoint as well.
    EXPECT_EQ(sqlKindOf("rollback to s", Dialect::Psql).verb, SqlVerb::Rollback);
}

struct OutsideCase {
    const char* text;
    // Part of the question, since the same text can go either way: begin counts as outside in psql
    // but not in SQLite, and vacuum counts in both but not in SQL*Plus.
    Dialect dialect;
    // The value outsideTransaction must have for this text in this dialect.
    bool outside;
};

// psql's AUTOCOMMIT off sends these with no BEGIN; SQLite refuses or ignores them in a transaction.
TEST(StatementKind, CommandsThatRunOutsideATransactionAreTold)
{
    const OutsideCase cases[] = {
        {"VACUUM", Dialect::Psql, true},
        {"vacuum full t", Dialect::Psql, true},
        {"create database d", Dialect::Psql, true},
        {"CREATE TABLESPACE s LOCATION '/x'", Dialect::Psql, true},
        {"create unique index concurrently i on t (a)", Dialect::Psql, true},
        {"create index i on t (a)", Dialect::Psql, false},
        {"/* first */ COMMIT PREPARED 'x'", Dialect::Psql, true},
        {"rollback prepared 'x'", Dialect::Psql, true},
        {"prepare transaction 'x'", Dialect::Psql, true},
        {"prepare p as select 1", Dialect::Psql, false},
        {"begin", Dialect::Psql, true},
        {"end", Dialect::Psql, true},
        {"cluster", Dialect::Psql, true},
        {"cluster t", Dialect::Psql, false},
        {"alter system set work_mem = '8MB'", Dialect::Psql, true},
        {"alter table t add b int", Dialect::Psql, false},
        {"drop database d", Dialect::Psql, true},
        {"DROP INDEX CONCURRENTLY i", Dialect::Psql, true},
        {"reindex table concurrently t", Dialect::Psql, true},
        {"drop table t", Dialect::Psql, false},
        {"discard all", Dialect::Psql, true},
        {"discard plans", Dialect::Psql, false},
        {"select 'vacuum'", Dialect::Psql, false},
        {"vacuum", Dialect::Sqlite, true},
        {"ATTACH 'x.db' AS x", Dialect::Sqlite, true},
        {"detach x", Dialect::Sqlite, true},
        {"PRAGMA foreign_keys = ON", Dialect::Sqlite, true},
        {"pragma main.journal_mode=wal", Dialect::Sqlite, true},
        {"PRAGMA user_version = 3", Dialect::Sqlite, false},
        {"begin", Dialect::Sqlite, false},
        {"vacuum", Dialect::SqlPlus, false},
    };
    for (const OutsideCase& c : cases)
        EXPECT_EQ(sqlKindOf(c.text, c.dialect).outsideTransaction, c.outside) << c.text;
}

TEST(StatementKind, CopyIsToldOnPostgreSql)
{
    // COPY is a verb of its own in psql and falls under Other in SQLite. The splitter still takes
    // COPY data out of a SQLite script, as CopyDataAreNeverReadAsSql shows, so this verb is no
    // test for whether a command carries data.
    EXPECT_EQ(sqlKindOf("copy t from stdin", Dialect::Psql).verb, SqlVerb::Copy);
    EXPECT_EQ(sqlKindOf("copy t from stdin", Dialect::Sqlite).verb, SqlVerb::Other);
}

}  // namespace
}  // namespace zeltorav::oracle
