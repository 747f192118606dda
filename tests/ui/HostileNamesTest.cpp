/*
 * Runs the bundled templates over a folder of awkward file names and checks that SQLite ends up
 * with exactly the bytes of those names. Names that are not valid UTF-8 take another path: they
 * are written to the script unchanged, but their commands are refused with a log line and add no
 * row. The lists from hostileNamesOf() supply the expected result for both groups.
 */
#include "tests/support/HostileNames.h"
#include "tests/support/LogonDialogDriver.h"
#include "tests/ui/WindowFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using Row = std::vector<std::string>;

// The rows of the files table as the bytes SQLite holds: read as hexadecimal, nothing decodes them.
std::vector<Row> storedRows(const std::filesystem::path& database)
{
    // The inner block ends the query and the connection object before removeDatabase drops the
    // connection's name. A database that cannot be read gives an empty list, which then fails the
    // comparison.
    std::vector<Row> rows;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        check.setDatabaseName(QString::fromStdString(database.string()));
        QSqlQuery query(check);
        if (check.open() && query.exec(QStringLiteral("SELECT hex(name_ext), hex(name), hex(ext) FROM files"))) {
            while (query.next()) {
                // The hexadecimal text is plain ASCII, so toLatin1() loses nothing and fromHex()
                // restores the stored bytes: "612E62" becomes "a.b".
                Row row;
                for (int column = 0; column < 3; ++column)
                    row.push_back(QByteArray::fromHex(query.value(column).toString().toLatin1()).toStdString());
                rows.push_back(row);
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    return rows;
}

class HostileNamesInTheWindow : public WindowFixture {
protected:
    // Qt cannot name the entries that are not UTF-8, so the scratch folder would not go away with them.
    void TearDown() override { std::filesystem::remove_all(filesDir()); }
};

TEST_F(HostileNamesInTheWindow, GoWithTheBundledTemplatesStoresEveryNameExactlyAndRefusesWhatDoesNotDecode)
{
    // The templates are copied to the user's folder before openWindow(), so that they are in place
    // when the window starts.
    keepUserFilesInScratch();
    for (const char* name : {"Zeltorav.1.sql", "Zeltorav.2.sql", "Zeltorav.3.sql"})
        std::filesystem::copy_file(std::filesystem::path(ZELTORAV_BUNDLED_TEMPLATES) / name, templateFolder() / name);
    createHostileEntries(filesDir());
    const std::filesystem::path database = scratch() / "run.db";
    openWindow();
    prepareRun(script(), Execution::Auto);

    const LogonDialogDriver driver(
        {LogonAnswer::confirm(QString(), QString(), QString::fromStdString("sqlite:" + database.string()))});
    pressGo();

    // One row for each storable name, in the column order of storedRows(): full name, base name,
    // extension.
    std::vector<Row> expected;
    for (const std::string& name : hostileNamesOf(HostileName::Kind::Stored))
        expected.push_back({name, baseNameOf(name), extensionOf(name)});
    // Compared without regard to order, but with exact counts, so a row for an undecodable name or
    // a doubled row fails too.
    EXPECT_THAT(storedRows(database), ::testing::UnorderedElementsAreArray(expected));

    const std::vector<std::string> log = logLines();
    // Refused commands are reported in the log alone, and the run still goes through to the
    // logoff.
    EXPECT_TRUE(driver.messages().isEmpty()) << driver.messages().join(u'\n').toStdString();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Oracle LoggedOff.", "Done."}));
    const std::vector<std::string> undecodable = hostileNamesOf(HostileName::Kind::Undecodable);
    // The byte position differs from name to name, so the text before and after it is compared and
    // the number left open.
    const auto refusals = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("The command holds bytes that are not valid UTF-8 (at byte ")
               && line.ends_with("); it was not sent.");
    });
    // One refusal for each undecodable name: fewer would mean that one got through, more that a
    // good command was turned away.
    EXPECT_EQ(refusals, static_cast<std::ptrdiff_t>(undecodable.size()));
    // Read as raw bytes, since decoding the script would change the very bytes being looked for.
    const std::string scriptBytes = readFile(script());
    for (const std::string& name : undecodable)
        EXPECT_NE(scriptBytes.find("VALUES ('" + name + "', "), std::string::npos) << "written as it is: " << name;
}

}  // namespace
