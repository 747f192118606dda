#include "oracle/logon/BatchLogon.h"

#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/LogonString.h"
#include "oracle/session/Session.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <termios.h>

namespace zeltorav::oracle {

namespace {

// Must be called right after the failing call, before another one overwrites errno.
std::string systemReason()
{
    return std::strerror(errno);
}

// Holds the terminal with echo off for its own lifetime. If the constructor throws, the destructor
// does not run, and the settings have not been replaced by then.
class EchoOff {
public:
    explicit EchoOff(int terminal) : terminal_(terminal)
    {
        if (tcgetattr(terminal_, &saved_) != 0)
            throw std::runtime_error("Cannot read the password: the terminal's settings cannot be read: "
                                     + systemReason());
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still shows the line end when Enter is pressed, so later output starts on a new
        // line.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH throws away input typed before this point, which would otherwise be read as
        // part of the password.
        if (tcsetattr(terminal_, TCSAFLUSH, &quiet) != 0)
            throw std::runtime_error("Cannot read the password: echo cannot be turned off: " + systemReason());
    }
    ~EchoOff() { tcsetattr(terminal_, TCSAFLUSH, &saved_); }
    // A copy would restore the settings a second time, possibly while the other object still needs
    // echo off.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int terminal_;
    termios saved_{};
};

}  // namespace

std::string readTerminalLine(int terminal, const std::string& whatFailed)
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t got = read(terminal, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error(whatFailed + ": " + systemReason());
        if (got == 0 || c == '\n')
            break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string readPasswordWithoutEcho(int terminal, std::FILE* promptStream, const std::string& prompt)
{
    const EchoOff echoOff(terminal);
    std::fputs(prompt.c_str(), promptStream);
    std::fflush(promptStream);
    return readTerminalLine(terminal, "Cannot read the password from the terminal");
}

BatchCredentials batchCredentials(const QString& logonString, int input, std::FILE* promptStream)
{
    const LogonString logon = LogonString::parse(logonString);
    BatchCredentials credentials{logon.username, logon.password, logon.database};
    // Input from a pipe or a file is not read here, so a script arriving on it loses no line to
    // the password.
    if (!logon.hasPassword && !logon.username.isEmpty() && isatty(input) == 1) {
        const QString target = logon.username + QLatin1Char('@') + databaseWithoutPassword(logon.database);
        const std::string prompt = "Password for " + target.toStdString() + ": ";
        credentials.password = QString::fromUtf8(readPasswordWithoutEcho(input, promptStream, prompt));
    }
    return credentials;
}

BatchLogon::BatchLogon(TOracleSession& session, QString logonString, int input, std::FILE* promptStream)
    : session_(session), logonString_(std::move(logonString)), input_(input), promptStream_(promptStream)
{
}

bool BatchLogon::Execute()
{
    const BatchCredentials credentials = batchCredentials(logonString_, input_, promptStream_);
    session_.setLogon(credentials.username, credentials.password, credentials.database);
    return true;
}

}  // namespace zeltorav::oracle
