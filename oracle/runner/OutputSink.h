#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zeltorav {
class RunLog;
}

namespace zeltorav::oracle {

class PasswordMask;

// Where the runner's output goes: every text as lines of the run log, in UTF-8 whatever bytes it held,
// with the session's password blanked out.
class OutputSink {
public:
    explicit OutputSink(const PasswordMask& mask) : mask_(mask) {}

    // nullptr detaches; text written meanwhile goes nowhere.
    void attach(zeltorav::RunLog* log) { log_ = log; }
    void write(std::string_view text);
    void write(const QString& text);

private:
    const PasswordMask& mask_;
    zeltorav::RunLog* log_ = nullptr;
    std::string line_;  // the line being handed to the log, kept for its buffer
};

}  // namespace zeltorav::oracle
