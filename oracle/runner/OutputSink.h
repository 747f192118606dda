#pragma once

#include "common/RunLog.h"

#include <QString>

#include <string>
#include <string_view>

namespace zeltorav::oracle {

class PasswordMask;

// Where the runner's output goes: every text as lines of the run log, in UTF-8 whatever bytes it held.
// What the script, the database or the server gave has the session's passwords blanked out; the runner's
// own text (feedback, headings, where a command failed) is written as it is.
class OutputSink {
public:
    explicit OutputSink(const PasswordMask& mask) : mask_(mask) {}

    // nullptr detaches; text written meanwhile goes nowhere.
    void attach(zeltorav::RunLog* log) { log_ = log; }
    void write(std::string_view text);
    void write(const QString& text);
    void writeOwn(std::string_view text);
    void writeOwn(const QString& text);
    // A command as the script has it, shown before it runs: the runner's account, with passwords blanked.
    void writeEcho(std::string_view text);
    // A failed command's report: where it failed, as the runner says it, then the database's message.
    void writeFailure(const QString& where, const QString& message);

private:
    void append(std::string_view text, bool masked, LineKind kind);

    const PasswordMask& mask_;
    zeltorav::RunLog* log_ = nullptr;
    std::string line_;  // the line being handed to the log, kept for its buffer
};

}  // namespace zeltorav::oracle
