/*
 * Logs on to a PostgreSQL server through the window, first with a wrong password and then with the
 * right one, and looks for both in the places where text is left behind. The fixture prepares an
 * empty database, one entry and an auto-executed run. Both runs happen while the process's output
 * goes into a file; the checks come after it is restored, so that their failure messages reach the
 * real output.
 */
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/PostgresServer.h"
#include "tests/ui/WindowFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using zeltorav::testsupport::PostgresServer;

// Standard output and standard error of this process go into a file while it lives.
class CapturedOutput {
public:
    // Redirecting the descriptors instead of the C++ streams also catches what a library writes
    // straight to 1 or 2. The copies made by dup2 do not inherit O_CLOEXEC, so a child process
    // would write into the file as well.
    explicit CapturedOutput(const std::filesystem::path& file)
        : file_(open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)), savedOut_(dup(1)), savedErr_(dup(2))
    {
        // Text buffered earlier would otherwise be flushed into the file later on.
        std::fflush(nullptr);
        dup2(file_, 1);
        dup2(file_, 2);
    }
    ~CapturedOutput()
    {
        // Flushed while 1 and 2 still lead to the file, or the last buffered text would miss it.
        std::fflush(nullptr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        for (const int descriptor : {file_, savedOut_, savedErr_})
            close(descriptor);
    }
    // A copy would restore and close the same descriptors a second time.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    int file_;
    int savedOut_;
    int savedErr_;
};

class PasswordsInTheWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Has to come before openWindow, so that the window starts with its settings and data in
        // the scratch folder.
        keepUserFilesInScratch();
        // A fresh database, because CREATE TABLE would fail on a table left by an earlier run.
        PostgresServer::shared().recreateDatabase("window_secrets");
        writeFile(filesDir() + "a.txt", "");
        openWindow();
        setTemplates("CREATE TABLE files (name_ext VARCHAR(255));", "INSERT INTO files VALUES ('<nameExt>');",
                     "COMMIT;");
        prepareRun(script(), Execution::Auto);
    }
};

TEST_F(PasswordsInTheWindow, NeitherAWrongNorTheRightPasswordReachesTheLogBoxesHistoryOrOutput)
{
    const QString user = QString::fromStdString(PostgresServer::superuser());
    const QString url = QString::fromStdString(PostgresServer::shared().databaseUrl("window_secrets"));
    const QString wrong = QStringLiteral("Wrong-Pw-4711");
    const QString right = QString::fromStdString(PostgresServer::superuserPassword());
    const std::filesystem::path output = scratch() / "output.txt";
    QStringList messages;
    {
        // The inner block ends the first driver before the second one starts; the outer block ends
        // the capture before the checks.
        const CapturedOutput captured(output);
        {
            const LogonAnswer refused = LogonAnswer::confirm(user, wrong, url);
            const LogonDialogDriver failing({refused, refused, refused});
            pressGo();
            messages = failing.messages();
        }
        const LogonDialogDriver succeeding({LogonAnswer::confirm(user, right, url)});
        pressGo();
        messages += succeeding.messages();
    }

    // Fatal on a mismatch, since front() below needs a message to be there.
    ASSERT_EQ(messages.size(), 5) << "three refusals, the window's error box, the warning before the script is "
                                     "written again: "
                                  << messages.join(QStringLiteral("\n--\n")).toStdString();
    EXPECT_TRUE(messages.front().contains(QLatin1String("password authentication failed")))
        << messages.front().toStdString();
    EXPECT_EQ(logLines().back(), "Done.") << "the second run logged on";
    const std::string history = readFile(scratch() / "Zeltorav" / "oraLogonHistory.conf");
    // Shows that a logon was recorded at all; an empty history would pass the password search
    // without proving anything.
    EXPECT_NE(history.find(url.toStdString()), std::string::npos) << history;
    std::string log;
    for (const std::string& line : logLines())
        log += line + "\n";
    for (const QString& password : {wrong, right}) {
        for (const QString& message : messages)
            EXPECT_FALSE(message.contains(password)) << message.toStdString();
        EXPECT_EQ(log.find(password.toStdString()), std::string::npos) << log;
        EXPECT_EQ(history.find(password.toStdString()), std::string::npos) << history;
        EXPECT_EQ(readFile(output).find(password.toStdString()), std::string::npos) << readFile(output);
    }
}

}  // namespace
