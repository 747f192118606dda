/*
 * Runs whole scripts through the script runner on scratch databases and checks what they write to
 * the log and how many commands fail. For each pairing of database and ScriptCase, the fixture
 * logs on, connects the typed answers and writes the file that nested scripts start; the test then
 * queues the case's answers, runs its lines and compares the log. One table of cases runs on three
 * kinds of database, the other on the two that follow SQL*Plus's dialect. A separate test checks
 * on which kind an undefined variable is asked for.
 */
#include "common/RunLog.h"
#include "oracle/runner/ScriptInput.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/QtFiles.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/ScriptRunFixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::ScratchDatabase;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Answers as a user at the keyboard would, from a list; records what it was asked.
class TypedAnswers : public ScriptInput {
public:
    std::optional<std::string> askVariable(const std::string& name) override
    {
        // The prefix tells a question about an undefined variable from an ACCEPT prompt, as both
        // are recorded in the same list.
        asked.push_back("variable " + name);
        return next();
    }
    std::optional<std::string> accept(const std::string& prompt, bool hidden) override
    {
        asked.push_back((hidden ? "hidden " : "") + prompt);
        return next();
    }

    // Used up from the front, one for each question. A nullopt entry stands for no answer at all,
    // an empty string for an answer with nothing in it; the DEFAULT of an ACCEPT steps in for
    // both.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> asked;

private:
    std::optional<std::string> next()
    {
        // A question beyond the end of the list gets no answer and does not block the run.
        // UndefinedVariablesStayAsWritten relies on this: it queues nothing, so '&a' and 'R&D.txt'
        // stay in the SQL unchanged.
        if (answers.empty())
            return std::nullopt;
        // Copied before pop_front(), which destroys the element that front() refers to.
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// One script and what it must leave in the log. The tables fill the fields by position, so a case
// with answers has to state failed too.
struct ScriptCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> logHas;  // among the log's lines, in this order
    // The exact number of failed commands, not a minimum. A failure does not end the script by
    // itself: UnsupportedCommandsFailOneByOne has 17 lines and expects 17.
    int failed = 0;
    // In AcceptFallsBackOnTheDefault the first entry is nullopt, so n becomes 7; the second is
    // empty, so m becomes 8; q then finds the list used up and has no DEFAULT, which is the one
    // failure expected.
    std::vector<std::optional<std::string>> answers = {};
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in ScriptCase's
// namespace. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.name;
}

// The script runs in a folder of its own, where @ and @@ find the files it writes first.
class SqlPlusScript : public ::testing::TestWithParam<std::tuple<ScratchDatabase, ScriptCase>>,
                      protected testsupport::ScriptRunFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no script runs without
        // its folder.
        ASSERT_TRUE(folder_.isValid());
        const ScratchDatabase& database = std::get<0>(GetParam());
        logOn(database.username(), database.password(), database.prepare());
        script.setInput(&input_);
        // Takes two parameters: @@part one two turns it into INSERT INTO t VALUES ('one', 'two').
        // It does not create t, so the starting script must do that first.
        testsupport::writeFile(folder_.filePath("part.sql"), "INSERT INTO t VALUES ('&1', '&2');\n");
    }

    // The path of main.sql places the script in folder_, which is how @@part reaches the file
    // written in SetUp.
    void run(const std::vector<std::string>& lines)
    {
        ScriptRunFixture::run(lines, folder_.filePath("main.sql").toStdString());
    }

    std::vector<std::string> values(const std::string& sql) { return rows(sql); }

    QTemporaryDir folder_;
    TypedAnswers input_;
};

// The log holds the lines in this order, others between them.
void expectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted)
{
    // Only moves forward, so each wanted line is sought after the one matched before it.
    std::size_t at = 0;
    for (const std::string& line : wanted) {
        while (at < log.size() && log[at] != line)
            ++at;
        // ASSERT returns from this function only, not from the calling test, so code placed after
        // the call would still run.
        ASSERT_LT(at, log.size()) << "missing in order: " << line << "\n" << ::testing::PrintToString(log);
        // Steps past the match so that it cannot count twice: the four equal messages of HostFails
        // need four lines in the log.
        ++at;
    }
}

TEST_P(SqlPlusScript, RunsAsSqlPlusWould)
{
    const ScriptCase& c = std::get<1>(GetParam());
    // Queued before the run, because the script asks its questions while it executes.
    for (const auto& answer : c.answers)
        input_.answers.push_back(answer);
    run(c.lines);
    EXPECT_EQ(script.failedCommands(), c.failed) << ::testing::PrintToString(log.lines);
    // The wanted lines show commands after substitution. A hidden answer appears masked: in
    // AcceptTakesTheAnswer, secret-word is logged as ********.
    expectInOrder(log.lines, c.logHas);
}

// Only on SQL*Plus's dialect is anyone asked for a variable the script has not defined: psql's and SQLite's
// scripts may hold '&' in their SQL.
TEST(SqlPlusVariables, OnlySqlPlusDialectAsksForUndefinedVariables)
{
    for (const auto kind : {ScratchDatabase::Kind::Sqlite, ScratchDatabase::Kind::OdbcSqlite}) {
        const ScratchDatabase database{kind, "sqlplus_asking"};
        SCOPED_TRACE(database.name());
        testsupport::ScriptRunFixture run;
        run.logOn(QString(), QString(), database.prepare());
        TOracleScript& script = run.script;
        RecordingRunLog& log = run.log;
        TypedAnswers input;
        // The answer is ready for both kinds, so it is the dialect and not an empty list that
        // decides whether the variable is replaced.
        input.answers = {"typed"};
        script.setInput(&input);
        script.Lines = {"PROMPT &nobody"};
        script.Execute();
        // Both databases are SQLite, but only the one reached through ODBC runs under SQL*Plus's
        // dialect here.
        const bool sqlPlus = kind == ScratchDatabase::Kind::OdbcSqlite;
        // The name is asked for in upper case, so &nobody becomes NOBODY. On the other kind
        // nothing may be asked, and the text is logged as written.
        EXPECT_EQ(input.asked, sqlPlus ? std::vector<std::string>{"variable NOBODY"} : std::vector<std::string>{});
        EXPECT_THAT(log.lines, Contains(sqlPlus ? "typed" : "&nobody"));
    }
}

// Must stand above the tables that copy it, since objects in one source file are initialised in
// the order of their definition. A case that reads t without creating it counts a failure for
// that, as the SELECT in ContinuedPrompt does.
const std::string createT = "CREATE TABLE t (a VARCHAR(20), b VARCHAR(20));";

// What every database does alike: the commands are SQL*Plus's wherever the script runs.
const std::vector<ScriptCase> everyDatabase{
    {"DefineAndSubstitute",
     {"DEFINE tbl = t", "DEFINE word = 'two words'", createT, "INSERT INTO &tbl VALUES ('&word', '&&tbl.x');",
      "SELECT a AS \"A\", b AS \"B\" FROM &tbl;"},
     {"INSERT INTO t VALUES ('two words', 'tx');", "1 row created.", "two words tx"}},
    {"DefineListsAndShows",
     {"DEFINE b = 2", "def a = \"x y\"", "DEFINE", "DEFINE a", "DEFINE zz", "DEFINE 1bad-name = 3"},
     {"DEFINE A = \"x y\" (CHAR)", "DEFINE B = \"2\" (CHAR)", "DEFINE A = \"x y\" (CHAR)", "symbol ZZ is UNDEFINED",
      "DEFINE takes a name of letters, digits and '_', and = with its text"},
     1},
    {"UndefinedVariablesStayAsWritten",
     {createT, "DEFINE a = 1", "UNDEFINE a", "INSERT INTO t VALUES ('&a', 'R&D.txt');", "SELECT a, b FROM t;"},
     {"INSERT INTO t VALUES ('&a', 'R&D.txt');", "&a R&D.txt"}},
    {"SetDefine",
     {createT, "DEFINE a = 1", "SET DEFINE OFF", "INSERT INTO t VALUES ('&a', 'off');", "SET DEFINE ^",
      "INSERT INTO t VALUES ('^a &a', '^');", "SET DEFINE ON", "INSERT INTO t VALUES ('&a', 'on');", "SET DEFINE xy"},
     {"INSERT INTO t VALUES ('&a', 'off');", "INSERT INTO t VALUES ('1 &a', '^');", "INSERT INTO t VALUES ('1', 'on');",
      "SET DEFINE takes ON, OFF or one character that is no letter, digit, blank or quote"},
     1},
    {"ParametersOfStart",
     {createT, "@@part one two", "@@part.sql three \"four five\"", "DEFINE 1 = part", "@@&&1", "SELECT a, b FROM t;"},
     {"INSERT INTO t VALUES ('one', 'two');", "INSERT INTO t VALUES ('three', 'four five');", "one   two",
      "three four five"}},
    {"AcceptTakesTheAnswer",
     {"ACCEPT who CHAR PROMPT 'Who? '", "ACC pw HIDE", "PROMPT &who knows &pw", "SELECT '&pw' AS p FROM t;"},
     {"PROMPT alice knows ********", "alice knows ********"},
     1,
     {"alice", "secret-word"}},
    {"AcceptFallsBackOnTheDefault",
     {"ACCEPT n NUMBER FORMAT 999 DEFAULT 7 PROMPT 'How many? '", "ACCEPT m DEF 8 NOPR", "ACCEPT q", "PROMPT &n &m"},
     {"ACCEPT q", "ACCEPT Q: no answer, and no DEFAULT to stand for one", "PROMPT 7 8"},
     1,
     {std::nullopt, std::string()}},
    {"ColumnNewValue",
     {createT, "INSERT INTO t VALUES ('x', '1');", "INSERT INTO t VALUES ('y', '2');", "COLUMN b NEW_VALUE last_b",
      "COL a FORMAT A10 HEADING 'The A'", "SELECT a, b FROM t ORDER BY a;", "PROMPT last is &last_b",
      "SELECT a, b FROM t WHERE a = 'none';", "PROMPT still &last_b"},
     {"PROMPT last is 2", "PROMPT still 2"}},
    {"HostFails",
     {"HOST ls", "!ls", "$dir", "ho echo x"},
     {"HOST is not supported: a script never starts programs", "HOST is not supported: a script never starts programs",
      "HOST is not supported: a script never starts programs", "HOST is not supported: a script never starts programs"},
     4},
    {"UnsupportedCommandsFailOneByOne",
     {"EDIT", "SAVE x", "GET x", "INPUT more", "LIST", "DEL 1", "APPEND x", "C /a/b/", "PASSWORD", "STARTUP",
      "SHUTDOWN", "RECOVER DATABASE", "ARCHIVE LOG LIST", "COPY FROM a@b CREATE t USING SELECT 1", "HELP",
      "STORE SET x", "XQUERY 1"},
     {"EDIT is not supported", "SAVE is not supported", "GET is not supported", "INPUT is not supported",
      "LIST is not supported", "DEL is not supported", "APPEND is not supported", "CHANGE is not supported",
      "PASSWORD is not supported", "STARTUP is not supported", "SHUTDOWN is not supported", "RECOVER is not supported",
      "ARCHIVE LOG is not supported", "COPY is not supported", "HELP is not supported", "STORE is not supported",
      "XQUERY is not supported"},
     17},
    {"LayoutCommandsChangeNothing",
     {"CLEAR COLUMNS", "BREAK ON a", "COMPUTE SUM OF b ON a", "TTITLE OFF", "BTITLE OFF", "REPHEADER OFF",
      "REPFOOTER OFF", "ATTRIBUTE t.a FORMAT A5", "TIMING START x", "PAUSE", createT},
     {"CLEAR COLUMNS", "PAUSE", createT}},
    // Each command is one, and fails alone where it is left to do: the SQL after it runs as written.
    {"NothingIsGluedOntoTheLinesAfterACommand",
     {createT,
      "WHENEVER SQLERROR CONTINUE",
      "INSERT INTO t",
      "VALUES ('1', 'a');",
      "SPOOL",
      "INSERT INTO t VALUES ('2', 'b');",
      "EXEC p",
      "INSERT INTO t VALUES ('3', 'c');",
      "SHO ERRORS",
      "INSERT INTO t VALUES ('4', 'd');",
      "DESC t",
      "INSERT INTO t VALUES ('5', 'e');",
      "VAR n NUMBER",
      "INSERT INTO t VALUES ('6', 'f');",
      "PRINT n",
      "INSERT INTO t VALUES ('7', 'g');",
      "COLUMN a FORMAT A5",
      "INSERT INTO t",
      "VALUES ('8', 'h');",
      "SELECT count(*) AS n FROM t;"},
     {"WHENEVER SQLERROR CONTINUE",
      "INSERT INTO t",
      "VALUES ('1', 'a');",
      "1 row created.",
      "SPOOL",
      "Not spooling.",
      "INSERT INTO t VALUES ('2', 'b');",
      "1 row created.",
      "EXEC p",
      "INSERT INTO t VALUES ('3', 'c');",
      "1 row created.",
      "SHO ERRORS",
      "No errors.",
      "INSERT INTO t VALUES ('4', 'd');",
      "1 row created.",
      "DESC t",
      "INSERT INTO t VALUES ('5', 'e');",
      "1 row created.",
      "VAR n NUMBER",
      "INSERT INTO t VALUES ('6', 'f');",
      "1 row created.",
      "PRINT n",
      "INSERT INTO t VALUES ('7', 'g');",
      "1 row created.",
      "INSERT INTO t",
      "VALUES ('8', 'h');",
      "1 row created.",
      "8"},
     1},
    {"ContinuedPrompt",
     {"PROMPT one -", "two -", "three", "SELECT 1 AS n FROM t;"},
     {"PROMPT one -", "two -", "three", "one  two  three"},
     1},
};

// What only SQL*Plus's dialect does: the buffer and the hyphen's continuation are in the other tables too.
const std::vector<ScriptCase> sqlPlusDialect{
    {"SlashRunsTheStatementAgain",
     {"/", createT, "INSERT INTO t VALUES ('x', 'y');", "/", "PROMPT between", "RUN", "SELECT a || b AS v FROM t;"},
     {"Nothing in SQL buffer to run.", "INSERT INTO t VALUES ('x', 'y');", "1 row created.",
      "INSERT INTO t VALUES ('x', 'y');", "1 row created.", "between", "INSERT INTO t VALUES ('x', 'y');",
      "1 row created.", "xy", "xy", "xy", "3 rows selected."}},
    {"ADotKeepsTheStatementForSlash",
     {createT, "INSERT INTO t", "VALUES ('kept', 'b')", ".", "PROMPT not yet", "/", "INSERT INTO t",
      "VALUES ('dropped', 'b')", ".", "SELECT a FROM t;"},
     {"not yet", "INSERT INTO t", "VALUES ('kept', 'b')", "1 row created.", "kept", "1 row selected."}},
};

// The databases are only listed here; prepare() is called in SetUp, for each test.
std::vector<ScratchDatabase> databasesOf(std::initializer_list<ScratchDatabase::Kind> kinds)
{
    std::vector<ScratchDatabase> databases;
    for (const ScratchDatabase::Kind kind : kinds)
        databases.push_back({kind, "sqlplus"});
    return databases;
}

// GoogleTest needs names that are unique within a suite and made of letters, digits and
// underscores, so a ScriptCase's name must keep to that and not recur in its table.
std::string caseName(const ::testing::TestParamInfo<std::tuple<ScratchDatabase, ScriptCase>>& info)
{
    return std::get<0>(info.param).name() + "_" + std::get<1>(info.param).name;
}

// Each case becomes three tests, one for each kind. As an example of what must agree on them,
// ColumnNewValue selects the rows ('x', '1') and ('y', '2') in order, so last_b ends as 2, and a
// later SELECT without rows leaves it at 2.
INSTANTIATE_TEST_SUITE_P(EveryDatabase, SqlPlusScript,
                         ::testing::Combine(::testing::ValuesIn(databasesOf({ScratchDatabase::Kind::Sqlite,
                                                                             ScratchDatabase::Kind::OdbcSqlite,
                                                                             ScratchDatabase::Kind::OdbcPostgres})),
                                            ::testing::ValuesIn(everyDatabase)),
                         caseName);

// Leaves out the Sqlite kind, whose dialect is not SQL*Plus's. In SlashRunsTheStatementAgain the
// first / finds an empty buffer, which is no failure; the INSERT then runs as written, by / and by
// RUN, giving three rows, and the PROMPT between them leaves the buffer alone. In the other case a
// dot ends a statement without running it, so only 'kept', followed by /, is inserted.
INSTANTIATE_TEST_SUITE_P(SqlPlusDialect, SqlPlusScript,
                         ::testing::Combine(::testing::ValuesIn(databasesOf({ScratchDatabase::Kind::OdbcSqlite,
                                                                             ScratchDatabase::Kind::OdbcPostgres})),
                                            ::testing::ValuesIn(sqlPlusDialect)),
                         caseName);

}  // namespace
}  // namespace zeltorav::oracle
