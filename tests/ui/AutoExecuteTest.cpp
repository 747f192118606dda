/*
 * Runs the window's "Go!" with automatic execution against an SQLite file and compares the log,
 * the message boxes and the rows that reach the database. Each test queues its logon answers in a
 * LogonDialogDriver before pressing the button, because the dialog comes up during the run. The
 * database is then read over a separate connection, so the row count does not rest on what the log
 * claims.
 */
#include "tests/support/LogonDialogDriver.h"
#include "tests/ui/WindowFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using Lines = std::vector<std::string>;

// "Go!" with "Auto execute script (Oracle only)" checked, on an SQLite database in the scratch folder.
class AutoExecute : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        openWindowForAutoExecutedRun("CREATE TABLE files (name_ext VARCHAR(255));");
    }

    QString database() const { return QString::fromStdString("sqlite:" + (scratch() / "run.db").string()); }

    // Gives -1 when the database cannot be opened or queried, which keeps a failed check apart
    // from an empty table with 0 rows.
    int rowsInFiles() const
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // since Qt warns about a connection that is still in use when it is removed.
        int rows = -1;
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            check.setDatabaseName(QString::fromStdString((scratch() / "run.db").string()));
            QSqlQuery query(check);
            if (check.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM files")) && query.next())
                rows = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }
};

TEST_F(AutoExecute, LogsOnRunsTheSavedScriptAndLogsOff)
{
    const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), database())});
    pressGo();

    const Lines lines = logLines();
    ASSERT_GE(lines.size(), 6u);
    // Just the first four and the last two lines are fixed; what the runner prints in between is
    // checked by count.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{"Files processed: 2", savedScriptLine(script()), "Executing script... ", "Oracle LoggedOn."}));
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"Oracle LoggedOff.", "Done."}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1 row created."), 2) << "the runner's output is in the log";
    EXPECT_EQ(rowsInFiles(), 2);
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_TRUE(driver.messages().isEmpty());
}

TEST_F(AutoExecute, CancelledLogonEndsTheRunQuietly)
{
    const LogonDialogDriver driver({LogonAnswer::cancel()});
    pressGo();

    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script()), "Executing script... ",
                                 "LogOn canceled.", "Done."}));
    EXPECT_TRUE(driver.messages().isEmpty());
    // Cancelling skips the execution, not the saving, so the script is still on disk.
    EXPECT_TRUE(std::filesystem::exists(script()));
}

TEST_F(AutoExecute, LogonThatNeverSucceedsEndsInTheErrorBox)
{
    // SQLite creates a missing file but not missing folders, so every logon with this path fails.
    const QString bad = QString::fromStdString("sqlite:" + (scratch() / "no/such/folder/run.db").string());
    {
        const LogonDialogDriver driver({LogonAnswer::confirm("scott", "tiger", bad),
                                        LogonAnswer::confirm("scott", "tiger", bad),
                                        LogonAnswer::confirm("scott", "tiger", bad)});
        pressGo();

        // Unlike a cancelled logon, the failed one leaves neither "LogOn canceled." nor "Done." in
        // the log.
        EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script()), "Executing script... "}));
        ASSERT_EQ(driver.messages().size(), 4) << "three failed attempts, then the window's error box";
        for (const QString& message : driver.messages())
            EXPECT_FALSE(message.contains(QLatin1String("tiger"))) << message.toStdString();
        // All three answers were used, so the third failure ended the attempts.
        EXPECT_EQ(driver.unansweredDialogs(), 0);
    }

    // The window goes on: the next "Go!" shows the dialog again.
    const LogonDialogDriver again({LogonAnswer::confirm(QString(), QString(), database())});
    // The first driver went out of scope with the block above, so this run is answered by the new
    // one alone.
    pressGo();
    EXPECT_EQ(logLines().back(), "Done.");
    EXPECT_EQ(again.dialogs().size(), 1u);
    EXPECT_EQ(rowsInFiles(), 2);
}

}  // namespace
