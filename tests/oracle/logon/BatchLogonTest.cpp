#include "oracle/logon/BatchLogon.h"
#include "oracle/session/Session.h"
#include "tests/support/Descriptor.h"
#include "tests/support/PseudoTerminal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zeltorav::oracle {
namespace {

using testsupport::Descriptor;
using testsupport::PseudoTerminal;

struct Pipe {
    Pipe()
    {
        std::array<int, 2> ends{};
        if (pipe(ends.data()) != 0)
            throw std::runtime_error("no pipe");
        readEnd = Descriptor(ends[0]);
        writeEnd = Descriptor(ends[1]);
    }
    Descriptor readEnd;
    Descriptor writeEnd;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    return text;
}

struct CredentialsCase {
    const char* logonString;
    const char* username;
    const char* password;
    const char* database;
};

void PrintTo(const CredentialsCase& logon, std::ostream* out)
{
    *out << logon.logonString;
}

class BatchCredentialsWithoutTerminalTest : public ::testing::TestWithParam<CredentialsCase> {};

// Standard input is a pipe holding a line: it must never be read as a password.
TEST_P(BatchCredentialsWithoutTerminalTest, PasswordOnlyFromTheLogonString)
{
    const Pipe input;
    ASSERT_EQ(write(input.writeEnd.get(), "not-a-password\n", 15), 15);
    const File prompt(std::tmpfile());

    const BatchCredentials credentials =
        batchCredentials(QString::fromUtf8(GetParam().logonString), input.readEnd.get(), prompt.get());

    EXPECT_EQ(credentials.username.toStdString(), GetParam().username);
    EXPECT_EQ(credentials.password.toStdString(), GetParam().password);
    EXPECT_EQ(credentials.database.toStdString(), GetParam().database);
    EXPECT_EQ(contents(prompt.get()), "");
    std::array<char, 32> left{};
    EXPECT_EQ(read(input.readEnd.get(), left.data(), left.size()), 15) << "input was consumed";
}

INSTANTIATE_TEST_SUITE_P(LogonStrings, BatchCredentialsWithoutTerminalTest,
                         ::testing::Values(CredentialsCase{"scott/tiger@orcl", "scott", "tiger", "orcl"},
                                           CredentialsCase{"scott@orcl", "scott", "", "orcl"},
                                           CredentialsCase{"scott/@orcl", "scott", "", "orcl"},
                                           CredentialsCase{"@sqlite:demo.db", "", "", "sqlite:demo.db"}));

TEST(BatchCredentialsTest, AsksTheTerminalWithoutEchoWhenTheUserHasNoPassword)
{
    PseudoTerminal pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.terminal(), &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    Pipe prompt;
    const File promptStream(fdopen(dup(prompt.writeEnd.get()), "w"));
    prompt.writeEnd.close();

    // Types the password once the prompt is out, that is once echo is off.
    std::thread typist([&] {
        char c = 0;
        std::string shown;
        while (shown.find(": ") == std::string::npos && read(prompt.readEnd.get(), &c, 1) == 1)
            shown.push_back(c);
        EXPECT_EQ(shown, "Password for scott@odbc:DSN=pg: ");
        pty.type("s3cret word\n");
    });
    const BatchCredentials credentials =
        batchCredentials(QStringLiteral("scott@odbc:DSN=pg;PWD=other"), pty.terminal(), promptStream.get());
    typist.join();

    EXPECT_EQ(credentials.password, QStringLiteral("s3cret word"));
    EXPECT_EQ(pty.shown().find("s3cret"), std::string::npos) << "the password was echoed";
    termios after{};
    ASSERT_EQ(tcgetattr(pty.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's settings were not restored";
}

TEST(BatchCredentialsTest, NoQuestionWhenThereIsNoUserOrAPasswordWasGiven)
{
    for (const char* logonString : {"@sqlite:demo.db", "scott/tiger@orcl", "scott/@orcl"}) {
        PseudoTerminal pty;
        const File prompt(std::tmpfile());
        const BatchCredentials credentials =
            batchCredentials(QString::fromUtf8(logonString), pty.terminal(), prompt.get());
        EXPECT_EQ(contents(prompt.get()), "") << logonString;
        EXPECT_EQ(credentials.password.isEmpty(), std::string(logonString) != "scott/tiger@orcl") << logonString;
    }
}

TEST(BatchLogonTest, StoresTheCredentialsInTheSessionSoThatItCanLogOn)
{
    QTemporaryDir folder;
    const QString database = QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("batch.db"));
    TOracleSession session;
    const Pipe input;
    BatchLogon logon(session, QStringLiteral("scott@") + database, input.readEnd.get());

    EXPECT_TRUE(logon.Execute());
    EXPECT_FALSE(session.Connected()) << "the logon itself is left to the caller";
    EXPECT_EQ(session.username(), QStringLiteral("scott"));
    EXPECT_EQ(session.database(), database);
    session.LogOn();
    EXPECT_TRUE(session.Connected());
}

}  // namespace
}  // namespace zeltorav::oracle
