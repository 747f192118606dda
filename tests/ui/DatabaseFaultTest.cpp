/*
 * Checks what the window does when PostgreSQL drops the connection, refuses the password or does
 * not answer at all. The tests press "Go!" with logon answers queued in a LogonDialogDriver, then
 * compare its message boxes with the log lines. For a lost connection, a SleepInterrupter strikes
 * while the script sits in a long pg_sleep, and the same window must then complete another run.
 * Message texts are also searched for passwords, which must not show up in them.
 */
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SleepInterrupter.h"
#include "tests/ui/WindowFixture.h"

#include <QPlainTextEdit>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::SilentServer;
using zeltorav::testsupport::SleepInterrupter;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Lines = std::vector<std::string>;

// The COMMIT comes before the sleep, so the table outlives a connection lost during it. The 30
// seconds leave the interrupter time to find the statement running.
const char* const sleepingBegin = "CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nSELECT pg_sleep(30);";

// "Go!" with auto-execution on a PostgreSQL server of the test's own, which the test may stop.
class DatabaseFaults : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        openWindowForAutoExecutedRun(sleepingBegin);
    }

    // Starts the server on first use, so a test that does not ask for it, such as the one with the
    // silent server, does not pay for the start.
    PostgresServer& server()
    {
        if (!server_)
            server_ = std::make_unique<PostgresServer>();
        return *server_;
    }
    QString url() { return QString::fromStdString(server().databaseUrl("faults")); }
    LogonAnswer logOn()
    {
        return LogonAnswer::confirm(QString::fromStdString(PostgresServer::superuser()),
                                    QString::fromStdString(PostgresServer::superuserPassword()), url());
    }

private:
    std::unique_ptr<PostgresServer> server_;
};

TEST_F(DatabaseFaults, ALostConnectionEndsTheRunInTheErrorBoxAndTheNextRunLogsOnAgain)
{
    for (const SleepInterrupter::Way way : {SleepInterrupter::Way::TerminateBackend, SleepInterrupter::Way::StopFast,
                                            SleepInterrupter::Way::StopImmediate}) {
        SCOPED_TRACE(nameOf(way));
        // Each way starts from an empty database, as the CREATE TABLE would fail on the table left
        // by the round before.
        server().recreateDatabase("faults");
        // Without this the next run would meet the script of the last one and first show the
        // warning about an existing file.
        std::filesystem::remove(script());
        widget<QPlainTextEdit>("memBegin").setPlainText(sleepingBegin);
        {
            // The window and its log live through all three rounds, so the lines of this run are
            // those after the count taken here.
            const std::size_t earlier = logLines().size();
            const LogonDialogDriver driver({logOn()});
            // Created before the button is pressed, because pressGo() does not come back until the
            // run is over and the interruption has to happen meanwhile.
            SleepInterrupter interrupter(server(), way);
            pressGo();
            ASSERT_TRUE(interrupter.finish()) << "the statement was never seen running";

            const Lines all = logLines();
            const Lines lines(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
            ASSERT_EQ(driver.messages().size(), 1) << ::testing::PrintToString(lines);
            EXPECT_THAT(driver.messages().front().toStdString(),
                        AllOf(HasSubstr("The connection to \"" + url().toStdString() + "\" was lost: "),
                              Not(HasSubstr(PostgresServer::superuserPassword()))));
            // The log keeps what the run wrote, and after it only what the server said as it went.
            const auto echoed = std::find(lines.begin(), lines.end(), "SELECT pg_sleep(30);");
            // The echoed statement marks the point of the break. What follows may be nothing, as
            // Each also accepts an empty list, or the server's own warnings.
            ASSERT_NE(echoed, lines.end()) << ::testing::PrintToString(lines);
            EXPECT_THAT(Lines(echoed + 1, lines.end()), Each(StartsWith("WARNING:  ")));
            // Neither the logoff nor "Done." may appear after a lost connection, and the failure
            // belongs in the box, not in the log as an ERROR line.
            EXPECT_THAT(lines, AllOf(Contains("Oracle LoggedOn."), Not(Contains("Oracle LoggedOff.")),
                                     Not(Contains("Done.")), Not(Contains(HasSubstr("ERROR")))));
        }
        // Both stop ways take the whole server down, while TerminateBackend ends a single session
        // and leaves it running.
        if (way != SleepInterrupter::Way::TerminateBackend)
            server().start();
        // The count is 0 because the break came in the opening block, before the insert for any
        // file was run.
        EXPECT_EQ(server().query("faults", "SELECT count(*) FROM files"), "0\n") << "the committed table stays";

        // The window goes on, and the session counts as not connected: the dialog comes first.
        widget<QPlainTextEdit>("memBegin").clear();
        // With the opening block cleared, this run neither creates the table again nor sleeps; it
        // just adds the two rows checked below.
        const LogonDialogDriver again({logOn()});
        pressGo();
        EXPECT_EQ(again.dialogs().size(), 1u);
        EXPECT_EQ(logLines().back(), "Done.");
        EXPECT_EQ(server().query("faults", "SELECT count(*) FROM files"), "2\n");
    }
}

TEST_F(DatabaseFaults, AWrongPasswordIsOfferedTwiceMoreThenEndsInTheErrorBox)
{
    server().recreateDatabase("faults");
    // The fourth answer would succeed, so the count of three dialogs proves that the window stops
    // asking by itself and not for want of answers.
    const LogonDialogDriver driver({LogonAnswer::confirm("postgres", "wrong-1", url()),
                                    LogonAnswer::confirm("postgres", "wrong-2", url()),
                                    LogonAnswer::confirm("postgres", "wrong-3", url()), logOn()});
    pressGo();

    EXPECT_EQ(driver.dialogs().size(), 3u);
    ASSERT_EQ(driver.messages().size(), 4) << "three failed attempts, then the window's error box";
    // Holds for the three attempts and for the closing error box alike: the cause is named and the
    // typed password is not.
    for (const QString& message : driver.messages())
        EXPECT_THAT(message.toStdString(),
                    AllOf(HasSubstr("password authentication failed"), Not(HasSubstr("wrong-"))));
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script()), "Executing script... "}));
}

TEST_F(DatabaseFaults, AServerThatDoesNotAnswerIsGivenUpWithAMessage)
{
    const SilentServer silent;
    const QString database = QStringLiteral("postgresql://127.0.0.1:%1/faults").arg(silent.port());
    // The cancel answers the second dialog, which comes up after the timeout, and so lets the run
    // end.
    const LogonDialogDriver driver({LogonAnswer::confirm("app", "s3cret", database), LogonAnswer::cancel()});

    const auto started = std::chrono::steady_clock::now();
    pressGo();
    // The logon gives up after 10 seconds, as the message below says; 15 leaves room for a slow
    // machine and still catches a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "the logon hung";

    ASSERT_EQ(driver.messages().size(), 1);
    EXPECT_THAT(driver.messages().front().toStdString(),
                AllOf(HasSubstr("Cannot log on to \"" + database.toStdString() + "\""),
                      HasSubstr("timeout expired (no answer within 10 seconds)")));
    EXPECT_EQ(driver.dialogs().size(), 2u) << "the dialog is offered again after the failure";
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script()), "Executing script... ",
                                 "LogOn canceled.", "Done."}));
}

}  // namespace
