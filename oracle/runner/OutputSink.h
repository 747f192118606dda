#pragma once

#include "oracle/secrets/PasswordMask.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace zeltorav {
class RunLog;
}

namespace zeltorav::oracle {

// Where the runner's output goes: every text as lines of the run log, in UTF-8 whatever bytes it held.
// What the script, the database or the server gave has the session's passwords blanked out; the runner's
// own text (feedback, headings, where a command failed) is written as it is. What the run was told in
// secret (ACCEPT ... HIDE) is blanked out of every line.
class OutputSink {
public:
    explicit OutputSink(const PasswordMask& mask) : mask_(mask) {}

    // nullptr detaches; text written meanwhile goes nowhere.
    void attach(zeltorav::RunLog* log) { log_ = log; }
    void write(std::string_view text);
    void write(const QString& text);
    void writeOwn(std::string_view text);
    void writeOwn(const QString& text);
    void addSecret(const QString& secret);
    void forgetSecrets();

private:
    void append(std::string_view text, bool masked);

    const PasswordMask& mask_;
    QStringList secrets_;
    PasswordMask secretMask_;
    zeltorav::RunLog* log_ = nullptr;
    std::string line_;  // the line being handed to the log, kept for its buffer
};

}  // namespace zeltorav::oracle
