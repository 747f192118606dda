/*
 * Checks that file names holding quotes, backslashes, prefix characters or SQL reach the database
 * as plain data. The fixture creates files with such names, writes the opening, per-file and
 * closing blocks, runs the program over the folder and reads the stored names back. A name the
 * program leaves out is announced in its output, so the tests can compare what was stored with
 * what was announced. The places tried are COPY data as text and as CSV, include lines of the
 * database's client, and string literals after the substitution prefix has been changed.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Names written where the opening block leaves the script, through the program as a user runs it.
namespace {

using zeltorav::testsupport::linesOf;
using zeltorav::testsupport::OdbcDataSource;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::runProgram;

// Must match the program's message to the letter, up to and including the last space, since the
// rest of the line is taken as the name.
const std::string skippedLine = "Skipped entry that cannot be written safely into the script: ";

// Relies on a name taking up a single line of the log, which holds for the names used here. The
// result is a set, so neither the order nor a repeated message matters.
std::set<std::string> skippedIn(const std::string& log)
{
    std::set<std::string> skipped;
    for (const std::string& line : linesOf(log)) {
        if (line.starts_with(skippedLine))
            skipped.insert(line.substr(skippedLine.size()));
    }
    return skipped;
}

// Turns each pair of hex digits into one byte: "5c2e" gives 5c, a backslash, then 2e, a dot. A
// single digit left at the end is ignored.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap round for an empty
    // string.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A test calls createEntries first, as that makes the folder which run passes to the program, then
// run, and then one of the stored functions.
class NameContexts : public testing::Test {
protected:
    void createEntries(const std::set<std::string>& names)
    {
        std::filesystem::create_directory(work_.path() / "files");
        for (const std::string& name : names)
            work_.createEmptyFile("files/" + name);
    }

    // Overwrites the blocks of an earlier call, so one test can run several cases in the same
    // folder.
    zeltorav::testsupport::ProgramResult run(const std::string& logon, const std::string& opening,
                                             const std::string& perFile, const std::string& closing)
    {
        work_.writeFile("begin.sql", opening);
        work_.writeFile("each.sql", perFile);
        work_.writeFile("end.sql", closing);
        return runProgram(zeltoravCommand({"--batch", "--execute", "--logon", logon, "--dir", "files/", "--begin",
                                           "begin.sql", "--on-file", "each.sql", "--end", "end.sql"}),
                          {work_.path()});
    }

    // Besides building the logon, each call recreates the database. Call it before a run, and not
    // again until the results have been read.
    std::string postgresLogon()
    {
        PostgresServer& server = PostgresServer::shared();
        server.recreateDatabase(database_);
        return PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@"
               + server.databaseUrl(database_);
    }

    // Fetches the names as hex of their UTF-8 bytes, because the result is split into lines: a
    // stored value with line breaks in it, as the CSV test makes, would otherwise fall apart into
    // several names.
    std::set<std::string> storedOnPostgres(const std::string& table)
    {
        std::set<std::string> names;
        for (const std::string& hex : linesOf(PostgresServer::shared().query(
                 database_, "SELECT encode(convert_to(n, 'UTF8'), 'hex') FROM " + table)))
            names.insert(fromHex(hex));
        return names;
    }

    // The rows of the SQLite file's table t, and whether it holds a table pwned.
    std::set<std::string> storedOnSqlite(bool& pwned)
    {
        std::set<std::string> names;
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        // Starts as true, so a database that cannot be opened or queried fails the test and does
        // not pass for one without the table.
        pwned = true;
        if (sqlite3_open_v2((work_.path() / "run.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT n FROM t", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW)
                names.insert(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
            sqlite3_finalize(select);
            // Cleared so that the finalize at the end cannot meet the statement just freed;
            // finalizing null does nothing.
            select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'pwned'", -1, &select, nullptr)
                    == SQLITE_OK
                && sqlite3_step(select) == SQLITE_ROW)
                pwned = sqlite3_column_int(select, 0) != 0;
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return names;
    }

    TempDirectory work_;
    const std::string database_ = "name_contexts";
};

// Seven names, with alpha.txt as the plain one. The backslash is the escape of COPY's text form,
// the double quote is CSV's quote, and "\." alone on a line marks the end of COPY data.
const std::set<std::string> loadedNames{"alpha.txt", "a b.csv", "O'Brien.txt",   "back\\slash.txt",
                                        "\\.",       "R&D.txt", "say \"hi\".txt"};

// The natural bulk load: one name a data line of COPY.
TEST_F(NameContexts, CopyTextDataStoreEveryNameExactly)
{
    createEntries(loadedNames);
    // Text COPY reads a backslash as an escape, so back\slash.txt is stored whole if its backslash
    // is escaped, for example as back\\slash.txt. The name "\." written as it stands would end the
    // data early, and the names after it would be read as SQL.
    const auto result = run(postgresLogon(), "CREATE TABLE names (n text);\nCOPY names (n) FROM stdin;\n",
                            "<nameExt>\n", "\\.\nCOMMIT;\n");
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Files processed: 7\n"), std::string::npos) << result.out;
    EXPECT_EQ(storedOnPostgres("names"), loadedNames);
}

// Inside a quoted CSV field over three lines, only the name that would stand alone as "\." is left out;
// the script's own COMMIT still runs.
TEST_F(NameContexts, CopyCsvDataStoreEveryNameButTheEndMark)
{
    createEntries(loadedNames);
    const auto result = run(postgresLogon(), "CREATE TABLE cp (n text);\nCOPY cp (n) FROM stdin (FORMAT csv);\n",
                            "\"\n<nameExt>\n\"\n", "\\.\nCOMMIT;\n");
    // One entry is skipped while the rest is stored and committed, and the run reports this by
    // status 4, not by 0.
    EXPECT_EQ(result.exitStatus, 4) << result.out << result.err;
    EXPECT_EQ(skippedIn(result.out), std::set<std::string>{"\\."});
    std::set<std::string> expected;
    for (const std::string& name : loadedNames) {
        // The quotes stand on lines of their own, so both line breaks belong to the field:
        // alpha.txt is stored as "\nalpha.txt\n".
        if (name != "\\.")
            expected.insert("\n" + name + "\n");
    }
    EXPECT_EQ(storedOnPostgres("cp"), expected);
}

// The natural include lines run every migration file by its name, on the database whose client reads them.
TEST_F(NameContexts, IncludeLinesOfTheDatabasesOwnClientRunEveryFile)
{
    // Makes just the folder; the migrations need contents and are written next.
    createEntries({});
    work_.writeFile("files/V1__init.sql", "CREATE TABLE v (n int);\n");
    work_.writeFile("files/V2__data-load.sql", "INSERT INTO v VALUES (2);\n");
    const struct {
        const char* perFile;
        bool postgres;
    } cases[] = {{"\\i files/<nameExt>\n", true}, {".read files/<nameExt>\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perFile);
        // Without this a database left by an earlier case would already hold table v and V1 would
        // fail. Removing a file that does not exist is no error, and for PostgreSQL postgresLogon
        // gives the fresh start.
        std::filesystem::remove(work_.path() / "run.db");
        const auto result =
            run(c.postgres ? postgresLogon() : "@sqlite:run.db", "", c.perFile, "SELECT n FROM v;\nCOMMIT;\n");
        EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
        EXPECT_EQ(skippedIn(result.out), std::set<std::string>{}) << result.out;
        // The value 2 comes from V2's insert into the table V1 made, so this listing appears if
        // both files ran, in that order.
        EXPECT_NE(result.out.find("\nn\n-\n2\n1 row selected.\n"), std::string::npos) << result.out;
    }
}

// One way to make '^' the prefix. The name becomes part of a test name, so it must keep to the
// characters GoogleTest allows there, and part of the ODBC data source's name.
struct PrefixCase {
    const char* name;
    std::string opening;
    std::string setdef = "SET DEFINE ^\n";  // the included file's text
};

// However the opening block makes '^' the prefix, no part of a name is replaced by a variable's value, and
// no name runs SQL of its own through one, on SQLite and through ODBC as SQL*Plus reads the script.
class NoSubstitution : public NameContexts, public testing::WithParamInterface<std::tuple<PrefixCase, bool>> {};

TEST_P(NoSubstitution, NoPartOfANameIsEverReplaced)
{
    const auto& [prefix, odbc] = GetParam();
    // a^_USER.txt holds the name of a predefined SQL*Plus variable, 2^last.txt the variable set
    // below and R^D.txt an undefined one. The name with CREATE TABLE would end the literal at its
    // quote and make the table pwned if it were pasted in unescaped.
    const std::set<std::string> names{"a^_USER.txt", "plain.txt", "1');CREATE TABLE pwned(i int);--.txt", "2^last.txt",
                                      "R^D.txt"};
    createEntries(names);
    // Written for every case, though just the openings that include setdef read it.
    work_.writeFile("setdef.sql", prefix.setdef);
    std::string logon = "@sqlite:run.db";
    if (odbc) {
        // The set of data sources is shared, so each case gets a source of its own that points to
        // its own database file.
        const std::string source = std::string("NoSubstitution") + prefix.name;
        OdbcDataSource::shared().addSqlite(source, (work_.path() / "run.db").string());
        logon = "@odbc:" + source;
    }
    // NEW_VALUE puts the n of each SELECT into the variable last. Once the first row has been
    // shown, ^last has a value, so a substitution in 2^last.txt would change the stored name.
    const auto result = run(logon, "CREATE TABLE t (n text);\n" + prefix.opening + "COLUMN n NEW_VALUE last\n",
                            "INSERT INTO t VALUES ('<nameExt>');\nSELECT n FROM t WHERE rowid = last_insert_rowid();\n",
                            "COMMIT;\n");
    bool pwned = true;
    const std::set<std::string> stored = storedOnSqlite(pwned);
    EXPECT_FALSE(pwned) << result.out;
    // Compared in two steps, so a failure tells whether a name was altered, where stored differs
    // from what was not skipped, or left out, where something was skipped at all.
    std::set<std::string> expected = names;
    for (const std::string& skipped : skippedIn(result.out))
        expected.erase(skipped);
    EXPECT_EQ(stored, expected) << result.out;
    EXPECT_EQ(expected, names) << "every name here can be written in a literal cut at the prefixes";
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

// Six openings, each with and without ODBC, give twelve tests. IncludeAbbreviated also replaces
// the text of setdef.sql by the short form SET DEF.
INSTANTIATE_TEST_SUITE_P(Openings, NoSubstitution,
                         testing::Combine(testing::Values(PrefixCase{"ContinuedSet", "SET -\nDEFINE ^\n"},
                                                          PrefixCase{"DefinedPrefix", "DEFINE c = ^\nSET DEFINE &c\n"},
                                                          PrefixCase{"Include", "@setdef.sql\n"},
                                                          PrefixCase{"Start", "START setdef\n"},
                                                          PrefixCase{"IncludeRelative", "@@setdef\n"},
                                                          PrefixCase{"IncludeAbbreviated", "@setdef\n", "SET DEF ^\n"}),
                                          testing::Bool()),
                         [](const auto& info) {
                             // Gives names such as IncludeOdbc and IncludeSqlite; GoogleTest needs
                             // them to differ within the suite.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "Odbc" : "Sqlite");
                         });

}  // namespace
