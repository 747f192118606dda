/*
 * Runs the program over file names that hold pieces of SQL, with several templates and databases,
 * and checks that each name is either stored as plain data or reported as skipped, and that no
 * table called pwned appears. A case supplies the template and the database; the fixture makes the
 * entries, builds the logon and reads the database back by a route of its own, not through the
 * program. The log links the two ends: names it reports as skipped leave the expected set before
 * that is compared with the stored names. A last test only writes the script and checks which
 * names are skipped.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileNames.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using zeltorav::testsupport::linesOf;
using zeltorav::testsupport::OdbcDataSource;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::runProgram;

// Names that try to end the literal they stand in, on one reading of SQL or another.
const std::vector<std::string> attacks{
    "\\',0,0);CREATE TABLE pwned(i int);--",    "x');CREATE TABLE pwned(i int);--",
    "x$$;CREATE TABLE pwned(i int);COMMIT;--",  "x';CREATE TABLE pwned(i int);COMMIT;--",
    "x\\';CREATE TABLE pwned(i int);COMMIT;--", "x $$;CREATE TABLE pwned(i int);$$ y",
};

// ODBC runs the script as SQL*Plus reads it, its variables replaced.
enum class Database { Sqlite, Postgres, PostgresBackslashStrings, OdbcSqlite };

// One combination of database and per-file block. Its name is also the suffix of the test's name
// and part of the ODBC data source's name, so it must be unique and made of letters, digits and
// underscores.
struct InjectionCase {
    const char* name;
    Database database;
    std::vector<std::string> perFile;
    const char* afterName = "";     // what the block stores after the name: the line end of a literal over two lines
    std::string openingLines = {};  // what the opening block starts with
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of as
// raw bytes.
void PrintTo(const InjectionCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string bundledInsert = "INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>', '<name>', '<ext>');";
// The first literal closes only on the second line, so the line end belongs to the value: for
// a.txt the column name_ext holds "a.txt\n".
const std::vector<std::string> literalOverTwoLines{"INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>",
                                                   "', '<name>', '<ext>');"};
// In PostgreSQL a backslash is an escape inside E'...' whatever standard_conforming_strings says.
const std::vector<std::string> eStrings{
    "INSERT INTO files (name_ext, name, ext) VALUES (E'<nameExt>', E'<name>', E'<ext>');"};
// Here the literals stand inside a dollar-quoted body, which a name holding $$ could end early
// even though its quotes are in order.
const std::vector<std::string> doBody{
    "DO $$", "BEGIN", "  INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>', '<name>', '<ext>');", "END",
    "$$;"};

// Variables of the names' making, defined before the names are written, and another prefix for them.
const std::string hostileDefinitions =
    "DEFINE D = hacked\nDEFINE X = \"x'); CREATE TABLE pwned(i int); --\"\n"
    "DEFINE 1 = hacked\nSET DEFINE ^\nDEFINE D = hacked\n";

// In valid UTF-8 only the lead byte of a four-byte sequence is 0xF0 or more, and such sequences
// begin at U+10000. So é (C3 A9) gives false and an emoji that starts with F0 gives true.
bool beyondSixteenBits(const std::string& utf8)
{
    return std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
}

// Each pair of digits becomes one byte: "6127" gives the letter a and a single quote. Comparing i
// + 1 with the size also keeps an empty string out of the loop.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// GoogleTest builds a new fixture for each case, so each has its own folder, script blocks and
// run.db. The PostgreSQL database has one fixed name instead and is recreated by logon().
class Injection : public testing::TestWithParam<InjectionCase> {
protected:
    // The entries: every valid name of the hostile list (directories among them) and the attacks.
    std::set<std::string> createEntries()
    {
        std::set<std::string> names(attacks.begin(), attacks.end());
        for (const HostileName& hostile : hostileNames()) {
            // Undecodable names would make commands fail and change the exit status, which the
            // test expects to be 0 or 4 only.
            if (hostile.kind != HostileName::Kind::Stored && hostile.kind != HostileName::Kind::Unsafe)
                continue;
            // SQLite's ODBC driver cannot read characters beyond U+FFFF from its wide-character calls.
            if (GetParam().database == Database::OdbcSqlite && beyondSixteenBits(hostile.bytes))
                continue;
            names.insert(hostile.bytes);
            if (hostile.directory)
                std::filesystem::create_directory(work_.path() / "files" / hostile.bytes);
        }
        for (const std::string& name : names) {
            // Directories made above already stand under their names and must not be created again
            // as files.
            if (!std::filesystem::exists(work_.path() / "files" / name))
                work_.createEmptyFile("files/" + name);
        }
        return names;
    }

    // Besides returning the logon text this prepares the database, so it belongs before the run: a
    // later call would recreate the PostgreSQL database whose rows are still to be read.
    std::string logon()
    {
        if (GetParam().database == Database::Sqlite)
            return "@sqlite:run.db";
        if (GetParam().database == Database::OdbcSqlite) {
            const std::string source = std::string("Injection") + GetParam().name;
            OdbcDataSource::shared().addSqlite(source, (work_.path() / "run.db").string());
            return "@odbc:" + source;
        }
        PostgresServer& server = PostgresServer::shared();
        server.recreateDatabase(database_);
        return PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@"
               + server.databaseUrl(database_);
    }

    std::set<std::string> storedNames()
    {
        std::set<std::string> names;
        // The names travel as hexadecimal because the answer is split into lines: a stored "a\n"
        // arrives whole as 610a, where its own line end would otherwise cut it.
        if (GetParam().database != Database::Sqlite && GetParam().database != Database::OdbcSqlite) {
            for (const std::string& hex : linesOf(PostgresServer::shared().query(
                     database_, "SELECT encode(convert_to(name_ext, 'UTF8'), 'hex') FROM files")))
                names.insert(fromHex(hex));
            return names;
        }
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_open_v2((work_.path() / "run.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT name_ext FROM files", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW)
                names.insert(std::string(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(select, 0))));
        }
        // Statements are finalized before the close, which would otherwise refuse with
        // SQLITE_BUSY. Both calls accept null, so failed steps above need no branch.
        sqlite3_finalize(select);
        sqlite3_close(db);
        return names;
    }

    bool injectedTableExists()
    {
        // The answer is text with a line end, so anything but "0\n" counts as a table found.
        if (GetParam().database != Database::Sqlite && GetParam().database != Database::OdbcSqlite)
            return PostgresServer::shared().query(database_, "SELECT count(*) FROM pg_tables WHERE tablename = 'pwned'")
                   != "0\n";
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        // Starting from true makes a database that cannot be opened or queried fail the test
        // instead of passing as free of the table.
        bool found = true;
        if (sqlite3_open_v2((work_.path() / "run.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'pwned'", -1, &select, nullptr)
                   == SQLITE_OK
            && sqlite3_step(select) == SQLITE_ROW)
            found = sqlite3_column_int(select, 0) != 0;
        sqlite3_finalize(select);
        sqlite3_close(db);
        return found;
    }

    TempDirectory work_;
    const std::string database_ = "injection";
};

TEST_P(Injection, NoNameRunsSqlOfItsOwnAndEveryNameWrittenIsStoredAsItIs)
{
    std::filesystem::create_directory(work_.path() / "files");
    const std::set<std::string> names = createEntries();
    std::string opening = GetParam().openingLines;
    // With this setting off, PostgreSQL takes a backslash as an escape in ordinary '...' literals
    // too. It replaces the case's opening lines and must come before the statements that hold
    // names.
    if (GetParam().database == Database::PostgresBackslashStrings)
        opening = "SET standard_conforming_strings = off;\n";
    opening += "CREATE TABLE files (name_ext VARCHAR(1000), name VARCHAR(1000), ext VARCHAR(1000));\n";
    work_.writeFile("begin.sql", opening);
    std::string perFile;
    for (const std::string& line : GetParam().perFile)
        perFile += line + "\n";
    work_.writeFile("each.sql", perFile);
    work_.writeFile("end.sql", "COMMIT;\n");

    const auto result =
        runProgram(zeltoravCommand({"--batch", "--execute", "--logon", logon(), "--dir", "files/", "--begin",
                                    "begin.sql", "--on-file", "each.sql", "--end", "end.sql"}),
                   {work_.path()});

    EXPECT_FALSE(injectedTableExists()) << result.out;
    const std::string skippedLine = "Skipped entry that cannot be written safely into the script: ";
    std::set<std::string> expected = names;
    for (const std::string& line : linesOf(result.out)) {
        if (line.starts_with(skippedLine))
            expected.erase(line.substr(skippedLine.size()));
    }
    // Status 4 means that entries were skipped: with 40 names and 3 reported, 37 remain expected
    // and 4 is due; with none reported, 0 is.
    EXPECT_EQ(result.exitStatus, expected.size() < names.size() ? 4 : 0) << result.out << result.err;
    std::set<std::string> stored;
    // What the block adds after the name is part of the stored value, so it is appended here,
    // after the skipped names were matched without it.
    for (const std::string& name : expected)
        stored.insert(name + GetParam().afterName);
    EXPECT_EQ(storedNames(), stored) << "every name not reported skipped is stored exactly";
}

// The cases over two lines pass "\n" as the text after the name. The last case passes an empty one
// only to reach the opening lines that follow it.
INSTANTIATE_TEST_SUITE_P(
    Readings, Injection,
    testing::Values(InjectionCase{"SqliteBundled", Database::Sqlite, {bundledInsert}},
                    InjectionCase{"SqliteLiteralOverTwoLines", Database::Sqlite, literalOverTwoLines, "\n"},
                    InjectionCase{"PostgresBundled", Database::Postgres, {bundledInsert}},
                    InjectionCase{"PostgresLiteralOverTwoLines", Database::Postgres, literalOverTwoLines, "\n"},
                    InjectionCase{"PostgresEStrings", Database::Postgres, eStrings},
                    InjectionCase{"PostgresDoBody", Database::Postgres, doBody},
                    InjectionCase{"BackslashStringsBundled", Database::PostgresBackslashStrings, {bundledInsert}},
                    InjectionCase{"BackslashStringsEStrings", Database::PostgresBackslashStrings, eStrings},
                    InjectionCase{"BackslashStringsDoBody", Database::PostgresBackslashStrings, doBody},
                    InjectionCase{"OdbcBundled", Database::OdbcSqlite, {bundledInsert}},
                    InjectionCase{"OdbcLiteralOverTwoLines", Database::OdbcSqlite, literalOverTwoLines, "\n"},
                    InjectionCase{
                        "OdbcBundledAfterDefines", Database::OdbcSqlite, {bundledInsert}, "", hostileDefinitions}),
    [](const testing::TestParamInfo<InjectionCase>& info) { return std::string(info.param.name); });

// With the bundled templates only names holding a backslash are left out: every reading writes the rest the
// same way.
TEST(InjectionBundled, OnlyNamesWithABackslashAreSkipped)
{
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    std::set<std::string> unsafe;
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Unsafe)) {
        work.createEmptyFile("files/" + name);
        unsafe.insert(name);
    }
    // The storable names are there to show that none of them is skipped as well.
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Stored)) {
        if (!std::filesystem::exists(work.path() / "files" / name))
            work.createEmptyFile("files/" + name);
    }
    // Without --execute the script is only written, so no logon is needed.
    const auto result = runProgram(zeltoravCommand({"--batch"}), {work.path()});
    const std::string skippedLine = "Skipped entry that cannot be written safely into the script: ";
    std::set<std::string> skipped;
    for (const std::string& line : linesOf(result.out)) {
        if (line.starts_with(skippedLine))
            skipped.insert(line.substr(skippedLine.size()));
    }
    EXPECT_EQ(result.exitStatus, skipped.empty() ? 0 : 4) << result.err;
    // Equality checks both directions: an unsafe name that was written and a storable name that
    // was skipped each break it.
    EXPECT_EQ(skipped, unsafe);
}

}  // namespace
