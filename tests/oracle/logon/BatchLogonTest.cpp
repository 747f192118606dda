#include "oracle/logon/BatchLogon.h"
#include "oracle/session/Session.h"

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

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A pseudo-terminal: the program reads from the terminal side, the test types on the other side.
struct PseudoTerminal {
    PseudoTerminal() : controller(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (controller.get() < 0 || grantpt(controller.get()) != 0 || unlockpt(controller.get()) != 0)
            throw std::runtime_error("no pseudo-terminal");
        terminal = std::make_unique<Descriptor>(open(ptsname(controller.get()), O_RDWR | O_NOCTTY));
    }
    // What the terminal has shown so far.
    std::string shown() const
    {
        std::string text;
        std::array<char, 256> buffer{};
        pollfd ready{controller.get(), POLLIN, 0};
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
            const ssize_t got = read(controller.get(), buffer.data(), buffer.size());
            if (got <= 0)
                break;
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return text;
    }

    Descriptor controller;
    std::unique_ptr<Descriptor> terminal;
};

struct Pipe {
    Pipe()
    {
        std::array<int, 2> ends{};
        if (pipe(ends.data()) != 0)
            throw std::runtime_error("no pipe");
        readEnd = std::make_unique<Descriptor>(ends[0]);
        writeEnd = std::make_unique<Descriptor>(ends[1]);
    }
    std::unique_ptr<Descriptor> readEnd;
    std::unique_ptr<Descriptor> writeEnd;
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
    ASSERT_EQ(write(input.writeEnd->get(), "not-a-password\n", 15), 15);
    const File prompt(std::tmpfile());

    const BatchCredentials credentials =
        batchCredentials(QString::fromUtf8(GetParam().logonString), input.readEnd->get(), prompt.get());

    EXPECT_EQ(credentials.username.toStdString(), GetParam().username);
    EXPECT_EQ(credentials.password.toStdString(), GetParam().password);
    EXPECT_EQ(credentials.database.toStdString(), GetParam().database);
    EXPECT_EQ(contents(prompt.get()), "");
    std::array<char, 32> left{};
    EXPECT_EQ(read(input.readEnd->get(), left.data(), left.size()), 15) << "input was consumed";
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
    ASSERT_EQ(tcgetattr(pty.terminal->get(), &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    Pipe prompt;
    const File promptStream(fdopen(dup(prompt.writeEnd->get()), "w"));
    prompt.writeEnd.reset();

    // Types the password once the prompt is out, that is once echo is off.
    std::thread typist([&] {
        char c = 0;
        std::string shown;
        while (shown.find(": ") == std::string::npos && read(prompt.readEnd->get(), &c, 1) == 1)
            shown.push_back(c);
        EXPECT_EQ(shown, "Password for scott@odbc:DSN=pg: ");
        EXPECT_EQ(write(pty.controller.get(), "s3cret word\n", 12), 12);
    });
    const BatchCredentials credentials =
        batchCredentials(QStringLiteral("scott@odbc:DSN=pg;PWD=other"), pty.terminal->get(), promptStream.get());
    typist.join();

    EXPECT_EQ(credentials.password, QStringLiteral("s3cret word"));
    EXPECT_EQ(pty.shown().find("s3cret"), std::string::npos) << "the password was echoed";
    termios after{};
    ASSERT_EQ(tcgetattr(pty.terminal->get(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's settings were not restored";
}

TEST(BatchCredentialsTest, NoQuestionWhenThereIsNoUserOrAPasswordWasGiven)
{
    for (const char* logonString : {"@sqlite:demo.db", "scott/tiger@orcl", "scott/@orcl"}) {
        PseudoTerminal pty;
        const File prompt(std::tmpfile());
        const BatchCredentials credentials =
            batchCredentials(QString::fromUtf8(logonString), pty.terminal->get(), prompt.get());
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
    BatchLogon logon(session, QStringLiteral("scott@") + database, input.readEnd->get());

    EXPECT_TRUE(logon.Execute());
    EXPECT_FALSE(session.Connected()) << "the logon itself is left to the caller";
    EXPECT_EQ(session.username(), QStringLiteral("scott"));
    EXPECT_EQ(session.database(), database);
    session.LogOn();
    EXPECT_TRUE(session.Connected());
}

}  // namespace
}  // namespace zeltorav::oracle
