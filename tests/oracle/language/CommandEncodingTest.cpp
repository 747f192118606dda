/*
 * Checks what becomes of text that has to reach a database as UTF-8, from single byte sequences up
 * to a script run against a real database. The first two tests pin the offset of the first bad
 * byte and the message built from it for a command cut out by the splitter. The parameterised test
 * writes an INSERT per hostile name, runs the script through a session with a recording log, and
 * compares the table with the names that should have arrived.
 */
#include "oracle/language/CommandEncoding.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/HostileNames.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/support/SplitScript.h"

#include <QSqlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::everyScratchDatabase;
using testsupport::ScratchDatabase;
using testsupport::splitScript;
using ::testing::Contains;
using ::testing::UnorderedElementsAreArray;

TEST(CommandEncodingTest, FindsTheFirstByteThatIsNoPartOfAWellFormedSequence)
{
    const struct {
        std::string text;
        // Zero-based offset of the byte where the bad sequence starts, not of the one that breaks
        // it: "cut\xE2\x82x" gives 3 for the \xE2, although the x at offset 5 is what cuts it
        // short. Empty text is well formed.
        std::optional<std::size_t> firstBad;
    } cases[] = {
        {"", std::nullopt},
        {"plain ASCII; -- and more", std::nullopt},
        {"\xC3\xA9 \xE5\x90\x8D \xF0\x9F\x98\x80", std::nullopt},      // two, three and four bytes
        {"\xEF\xBF\xBF \xEF\xBB\xBF \xF4\x8F\xBF\xBF", std::nullopt},  // U+FFFF, U+FEFF, U+10FFFF
        {"\xED\x9F\xBF \xEE\x80\x80", std::nullopt},                   // either side of the surrogates
        {"caf\xE9", 3},                                                // Latin-1
        {"x\x80", 1},                                                  // a continuation byte alone
        {"\xC0\xAF", 0},                                               // overlong '/'
        {"\xC1\xBF", 0},
        {"ab\xE0\x9F\xBF", 2},    // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"cut\xE2\x82", 3},   // cut off at the end
        {"cut\xE2\x82x", 3},  // cut off before ASCII
        {"\xC3\xA9\xC3", 2},
        // Past runs of ASCII longer than eight bytes, and sequences across eight-byte boundaries
        {"INSERT INTO t VALUES ('ok') -- 1234567", std::nullopt},
        {"1234567\xE5\x90\x8D"
         "89abcdef\xC3\xA9",
         std::nullopt},
        {"12345678901234\x80", 14},
        {"12345678\xC3\xA9"
         "abcdefghij\xFF"
         "0123456789",
         20},
        {"1234567\xE2\x82", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstInvalidUtf8Byte(c.text), c.firstBad) << ::testing::PrintToString(c.text);
}

TEST(CommandEncodingTest, MessageNamesTheScriptLineAndByteOfTheFirstBadByte)
{
    const struct {
        std::vector<std::string> script;
        std::size_t command;  // which command of the script
        // Counted from 1, unlike the offset firstInvalidUtf8Byte gives. In the first case 22 bytes
        // up to the parenthesis, the quote and caf make 26, so the \xE9 is byte 27.
        const char* position;
    } cases[] = {
        {{"INSERT INTO t VALUES ('caf\xE9');"}, 0, "at byte 27 of line 1"},
        {{"SELECT 1;", "", "  INSERT INTO t", "  VALUES ('x\xFF');"}, 1, "at byte 13 of line 4"},
        {{"/* caf\xE9 in a comment", "   still */ INSERT INTO t VALUES ('\xFF');"}, 0, "at byte 36 of line 2"},
        {{"-- caf\xE9 is not sent", "SELECT '\xFF';"}, 0, "at byte 9 of line 2"},
        {{"SELECT 1; SELECT '\xFF';"}, 1, "at byte 9 of line 1"},  // counted from where the command starts
    };
    for (const auto& c : cases) {
        const std::vector<ScriptCommand> commands = splitScript(Dialect::Sqlite, c.script);
        // Stops the test when the split yields too few commands, since the next line indexes
        // without a check.
        ASSERT_GT(commands.size(), c.command) << ::testing::PrintToString(c.script);
        const std::optional<std::string> message = undecodableCommandMessage(commands[c.command]);
        ASSERT_TRUE(message) << ::testing::PrintToString(c.script);
        EXPECT_EQ(*message, "The command holds bytes that are not valid UTF-8 (" + std::string(c.position)
                                + "); it was not sent.");
    }
    // Bad bytes in a comment before or after the statement are not in the text to send, so no
    // message is due.
    for (const char* decodes : {"SELECT 'é';", "-- caf\xE9\nSELECT 1;", "SELECT 1; -- caf\xE9"}) {
        for (const ScriptCommand& command : splitScript(Dialect::Sqlite, {decodes}))
            EXPECT_EQ(undecodableCommandMessage(command), std::nullopt) << decodes;
    }
}

// The unixODBC driver manager hands an ANSI-only driver (Debian's SQLite ODBC driver) the text through
// UCS-2: characters beyond U+FFFF do not survive it, whatever the program sends.
bool keepsTextBeyondUcs2(const ScratchDatabase& database)
{
    return database.kind != ScratchDatabase::Kind::OdbcSqlite;
}

// Of valid UTF-8: holds a four-byte sequence.
bool beyondUcs2(const std::string& text)
{
    // The cast matters where char is signed: \xF0 would then be -16 and never reach 0xF0.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
}

std::string fromHex(const QString& hex)
{
    return QByteArray::fromHex(hex.toLatin1()).toStdString();
}

class HostileTextOnEveryDatabase : public ::testing::TestWithParam<ScratchDatabase> {};

TEST_P(HostileTextOnEveryDatabase, ValidTextArrivesUnalteredAndUndecodableCommandsAreNotSent)
{
    TOracleSession session;
    const ScratchDatabase& database = GetParam();
    session.setLogon(database.username(), database.password(), database.prepare());
    session.LogOn();
    TOracleScript script(&session);
    RecordingRunLog log;
    script.setOutput(&log);

    std::vector<std::string> expected;
    script.Lines = {"CREATE TABLE names (v VARCHAR(1000));"};
    for (const HostileName& name : hostileNames()) {
        // Stored names alone are left out for a driver that cannot carry them. An Undecodable name
        // falls through and gets its INSERT, because the run has to refuse it; it is just not
        // added to expected.
        if (name.kind == HostileName::Kind::Skipped
            || (name.kind == HostileName::Kind::Stored && !keepsTextBeyondUcs2(database) && beyondUcs2(name.bytes)))
            continue;
        script.Lines.push_back("INSERT INTO names VALUES (" + sqlQuoted(name.bytes) + ");");
        if (name.kind == HostileName::Kind::Stored || name.kind == HostileName::Kind::Unsafe)
            expected.push_back(name.bytes);
    }
    script.Lines.push_back("COMMIT;");
    script.Execute();

    const std::vector<std::string> refused = hostileNamesOf(HostileName::Kind::Undecodable);
    std::string output;
    for (const std::string& line : log.lines)
        output += line + "\n";
    // One failure for each undecodable name and none besides, so CREATE TABLE, COMMIT and the
    // INSERTs of valid names must all succeed.
    EXPECT_EQ(script.failedCommands(), static_cast<int>(refused.size())) << output;
    EXPECT_THAT(log.lines, Contains(::testing::HasSubstr("not valid UTF-8")).Times(refused.size()));
    // Read back as hexadecimal: Qt's and SQLite's own decoding drop a leading byte-order mark or U+FFFF.
    std::vector<std::string> stored;
    // PostgreSQL needs convert_to to turn the text into UTF-8 bytes before encode can write them
    // as hexadecimal.
    const std::string select = database.postgres() ? "SELECT encode(convert_to(v, 'UTF8'), 'hex') FROM names"
                                                   : "SELECT hex(v) FROM names";
    QSqlQuery query = session.execute(select, sqlKindOf(select, session.dialect()));
    while (query.next())
        stored.push_back(fromHex(query.value(0).toString()));
    // The SELECT has no ORDER BY, so the order of rows is open; a missing, extra or altered row
    // still fails.
    EXPECT_THAT(stored, UnorderedElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileTextOnEveryDatabase, ::testing::ValuesIn(everyScratchDatabase("names")),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
}  // namespace zeltorav::oracle
