#pragma once

#include "oracle/logon/LogonPrompt.h"

#include <QString>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace zeltorav::oracle {

class TOracleSession;

struct BatchCredentials {
    QString username;
    QString password;
    QString database;
};

// One line read from the terminal, without its line end (CR LF or LF), or what is left at the end of input.
// Throws std::runtime_error, what failed first, then the system's reason.
std::string readTerminalLine(int terminal, const std::string& whatFailed);

// Shows the prompt, then reads one line from the terminal with echo off; the terminal's settings are
// restored whatever happens. The line comes back without its line end.
std::string readPasswordWithoutEcho(int terminal, std::FILE* promptStream, const std::string& prompt);

// The credentials of a logon string "[user[/password]]@database". A user without "/password" is asked
// for one when the input is a terminal; otherwise, and when no user is named, the password is empty.
BatchCredentials batchCredentials(const QString& logonString, int input, std::FILE* promptStream);

// The logon of a batch run: never a dialog, the logon string comes from the command line.
class BatchLogon : public LogonPrompt {
public:
    BatchLogon(TOracleSession& session, QString logonString, int input = STDIN_FILENO,
               std::FILE* promptStream = stderr);

    // Stores the credentials in the session; there is nothing to cancel, so always true.
    bool Execute() override;

private:
    TOracleSession& session_;
    QString logonString_;
    int input_;
    std::FILE* promptStream_;
};

}  // namespace zeltorav::oracle
