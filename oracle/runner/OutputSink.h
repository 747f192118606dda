#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zeltorav {
class RunLog;
}

namespace zeltorav::oracle {

class PasswordMask;
class SpoolFile;

// Where the runner's output goes: every text as lines of the run log, in UTF-8 whatever bytes it held.
// What the script, the database or the server gave has the session's passwords blanked out; the runner's
// own text (feedback, headings, where a command failed) is written as it is. A spool file gets the same
// lines as the log, even while the log is turned off.
class OutputSink {
public:
    explicit OutputSink(const PasswordMask& mask) : mask_(mask) {}

    // nullptr detaches; text written meanwhile goes nowhere.
    void attach(zeltorav::RunLog* log) { log_ = log; }
    // nullptr stops spooling.
    void spoolTo(SpoolFile* spool) { spool_ = spool; }
    // Off: the lines go to the spool file only (SQL*Plus's TERMOUT).
    void setLogShown(bool shown) { logShown_ = shown; }
    void write(std::string_view text);
    void write(const QString& text);
    void writeOwn(std::string_view text);
    void writeOwn(const QString& text);

private:
    bool active() const { return (log_ && logShown_) || spool_; }
    void append(std::string_view text, bool masked);
    void emitLine();

    const PasswordMask& mask_;
    zeltorav::RunLog* log_ = nullptr;
    SpoolFile* spool_ = nullptr;
    bool logShown_ = true;
    std::string line_;  // the line being handed to the log, kept for its buffer
};

}  // namespace zeltorav::oracle
