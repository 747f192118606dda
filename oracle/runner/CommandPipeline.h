#pragma once

#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/StatementKind.h"
#include "oracle/session/CommandOutcome.h"

#include <deque>
#include <functional>
#include <string>

namespace zeltorav::oracle {

class TOracleSession;

// The runner's side of sending commands ahead: which commands go so, and those sent whose outcomes have
// not been handled, in script order. Whatever else the runner does first drains it, so that the output
// keeps the script's order.
class CommandPipeline {
public:
    struct Sent {
        ScriptCommand command;
        std::string path;
        SqlKind kind;
    };
    // Writes a command's outcome; returns false when the run ends there, which drops the commands after it.
    using OutcomeHandler = std::function<bool(const Sent&, const CommandOutcome&)>;

    CommandPipeline(TOracleSession& session, OutcomeHandler handler);

    // Work whose outcome is a feedback line: no rows to print, nothing the splitter must know first.
    bool accepts(const ScriptCommand& command, const SqlKind& kind) const;
    // Sends the command and handles the outcomes that have come meanwhile. Throws CommandError, nothing
    // sent, when the session cannot send it.
    void submit(const ScriptCommand& command, const std::string& path, const SqlKind& kind);
    // Handles the outcome of every command sent, waiting for them.
    void drain();
    // Forgets the commands sent, for a new run.
    void clear() { sent_.clear(); }

private:
    void handle(bool wait);

    TOracleSession& session_;
    OutcomeHandler handler_;
    std::deque<Sent> sent_;
};

}  // namespace zeltorav::oracle
