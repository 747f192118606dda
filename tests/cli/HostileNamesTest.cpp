/*
 * Runs the real program with its defaults over a folder of awkward file names, then checks the
 * database, the script and the run log, all left by that one run. The kind of each name decides
 * what is expected: a stored row with exactly its bytes, an error that points at its first bad
 * byte, or a skip message and no trace in the script. Rows are compared as raw bytes and with
 * their number, so neither decoding nor a duplicate can hide a difference.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileNames.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zeltorav::testsupport::linesOf;
using zeltorav::testsupport::runProgram;

using Row = std::tuple<std::string, std::string, std::string>;

std::string columnBytes(sqlite3_stmt* statement, int column)
{
    // The value is asked for before its size, the order SQLite advises, because fetching it may
    // convert it and change the length.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    return bytes ? std::string(bytes, size) : std::string();
}

// The rows of the files table as the bytes SQLite holds, without any decoding.
std::multiset<Row> storedRows(const std::filesystem::path& database)
{
    sqlite3* db = nullptr;
    std::multiset<Row> rows;
    // When the open or the prepare fails the result is empty, and the test then reports the
    // expected names as missing.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name_ext, name, ext FROM files", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW)
                rows.insert({columnBytes(select, 0), columnBytes(select, 1), columnBytes(select, 2)});
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

// Both sides are sorted because they are multisets, which set_difference needs. Counts matter: a
// row held twice on the left and once on the right is returned once.
std::vector<Row> difference(const std::multiset<Row>& left, const std::multiset<Row>& right)
{
    std::vector<Row> onlyLeft;
    std::set_difference(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(onlyLeft));
    return onlyLeft;
}

// Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
// count as below 0x20.
bool isControlCharacter(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

TEST(HostileNamesTest, BundledTemplatesStoreEveryNameByteForByteAndRefuseWhatDoesNotDecode)
{
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    createHostileEntries(work.path() / "files");

    const auto result =
        runProgram(zeltoravCommand({"--batch", "--execute", "--logon", "@sqlite:run.db"}), {work.path()});

    EXPECT_EQ(result.exitStatus, 3) << "the undecodable names' commands failed: " << result.err;
    std::multiset<Row> expected;
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Stored))
        expected.insert({name, baseNameOf(name), extensionOf(name)});
    const std::multiset<Row> stored = storedRows(work.path() / "run.db");
    EXPECT_EQ(difference(expected, stored), std::vector<Row>{}) << "names not stored exactly";
    EXPECT_EQ(difference(stored, expected), std::vector<Row>{}) << "rows that are no name";

    const std::string script = work.readFile("script.sql");
    const std::vector<std::string> scriptLines = linesOf(script);
    const std::string& log = result.out;
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Undecodable)) {
        const auto line = std::find_if(scriptLines.begin(), scriptLines.end(), [&](const std::string& l) {
            return l.find("('" + name + "', ") != std::string::npos;
        });
        // This must be an assertion that stops the test, since the iterator is dereferenced below.
        ASSERT_NE(line, scriptLines.end()) << "the name is in the script as it is: " << name;
        const auto number = std::to_string(line - scriptLines.begin() + 1);
        const auto& entry = *std::find_if(hostileNames().begin(), hostileNames().end(),
                                          [&](const HostileName& n) { return n.bytes == name; });
        // Both offsets count from 0 and the log counts from 1: a name that starts at offset 50
        // with its first bad byte at 2 is reported at byte 53.
        const auto byte = std::to_string(line->find(name) + entry.firstBadByte + 1);
        EXPECT_NE(log.find("ERROR at line " + number
                           + " of ./script.sql:\nThe command holds bytes that are not valid "
                             "UTF-8 (at byte "
                           + byte + " of line " + number + "); it was not sent.\n"),
                  std::string::npos)
            << name << "\n"
            << log;
    }
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Skipped)) {
        EXPECT_EQ(script.find(name), std::string::npos) << name;
        std::string shown = name;
        // The log shows one question mark for each control byte, so a tab between a and b reads
        // "a?b".
        std::replace_if(shown.begin(), shown.end(), isControlCharacter, '?');
        EXPECT_NE(log.find("Skipped entry with a control character in its name: " + shown + "\n"), std::string::npos)
            << shown;
    }
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Unsafe)) {
        EXPECT_EQ(script.find(name), std::string::npos) << name;
        EXPECT_NE(log.find("Skipped entry that cannot be written safely into the script: " + name + "\n"),
                  std::string::npos)
            << name;
    }
    // The counts depend on the list of names, so only the wording and order of these closing lines
    // are fixed.
    static const std::regex end(
        "Commit complete\\.\nCommands run: [0-9]+, failed: [0-9]+\\.\nOracle LoggedOff\\.\nDone\\.\n$");
    EXPECT_TRUE(std::regex_search(log, end)) << log;
}

}  // namespace
