#pragma once

#include "common/RunLog.h"
#include "oracle/secrets/PasswordMask.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace zeltorav::oracle {

class SpoolFile;

// Where the runner's output goes: every text as lines of the run log, in UTF-8 whatever bytes it held.
// What the script, the database or the server gave has the session's passwords blanked out; the runner's
// own text (feedback, headings, where a command failed) is written as it is. What the run was told in
// secret (ACCEPT ... HIDE) is blanked out of every line. A spool file gets the same lines as the log, even
// while the log is turned off, but the commands' echo, which it gets only when asked.
class OutputSink {
public:
    explicit OutputSink(const PasswordMask& mask) : mask_(mask) {}

    // nullptr detaches; text written meanwhile goes nowhere.
    void attach(zeltorav::RunLog* log) { log_ = log; }
    // nullptr stops spooling.
    void spoolTo(SpoolFile* spool) { spool_ = spool; }
    // Off: the lines go to the spool file only (SQL*Plus's TERMOUT).
    void setLogShown(bool shown) { logShown_ = shown; }
    // On: the spool file gets the commands' echo too (SQL*Plus's ECHO, off until a script sets it).
    void setEchoSpooled(bool spooled) { echoSpooled_ = spooled; }
    void write(std::string_view text);
    void write(const QString& text);
    void writeOwn(std::string_view text);
    void writeOwn(const QString& text);
    // A command as the script has it, shown before it runs: the runner's account, with passwords blanked.
    void writeEcho(std::string_view text);
    // A failed command's report: where it failed, as the runner says it, then the database's message.
    void writeFailure(const QString& where, const QString& message);
    void addSecret(const QString& secret);
    void forgetSecrets();

private:
    bool active(bool spooled = true) const { return (log_ && logShown_) || (spool_ && spooled); }
    void append(std::string_view text, bool masked, LineKind kind, bool spooled = true);
    void emitLine(LineKind kind, bool spooled);

    const PasswordMask& mask_;
    QStringList secrets_;
    PasswordMask secretMask_;
    zeltorav::RunLog* log_ = nullptr;
    SpoolFile* spool_ = nullptr;
    bool logShown_ = true;
    bool echoSpooled_ = false;
    std::string line_;  // the line being handed to the log, kept for its buffer
};

}  // namespace zeltorav::oracle
