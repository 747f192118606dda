#include "oracle/runner/CommandPipeline.h"

#include "oracle/language/CommandEncoding.h"
#include "oracle/language/SqlText.h"
#include "oracle/session/Session.h"

#include <optional>
#include <utility>

namespace zeltorav::oracle {

CommandPipeline::CommandPipeline(TOracleSession& session, OutcomeHandler handler)
    : session_(session), handler_(std::move(handler))
{
}

bool CommandPipeline::accepts(const ScriptCommand& command, const SqlKind& kind) const
{
    switch (kind.verb) {
    case SqlVerb::Insert:
    case SqlVerb::Update:
    case SqlVerb::Delete:
    case SqlVerb::Merge:
    case SqlVerb::Create:
    case SqlVerb::Alter:
    case SqlVerb::Drop:
    case SqlVerb::Truncate:
    case SqlVerb::Grant:
    case SqlVerb::Revoke:
    case SqlVerb::Comment: break;
    default: return false;
    }
    // RETURNING gives rows to print; the word anywhere, in a string too, only costs the wait. The session
    // is asked first: where nothing is sent ahead, the text need not be read.
    return command.kind == ScriptCommand::Kind::Sql && session_.sendsAhead(kind, command.sendText)
           && sqltext::upperCase(command.sendText).find("RETURNING") == std::string::npos
           && !undecodableCommandMessage(command);
}

void CommandPipeline::submit(const ScriptCommand& command, const std::string& path, const SqlKind& kind)
{
    session_.send(command.sendText, kind);
    sent_.push_back(Sent{command, path, kind});
    // Without Pipelining a command goes this way only to save round trips: still one at a time.
    handle(!session_.Pipelining);
}

void CommandPipeline::drain()
{
    handle(true);
}

void CommandPipeline::handle(bool wait)
{
    while (!sent_.empty()) {
        std::optional<CommandOutcome> outcome = session_.takeOutcome(wait);
        if (!outcome) {
            // Waited for and none came: the session has let them go with its connection.
            if (wait)
                sent_.clear();
            return;
        }
        const Sent sent = std::move(sent_.front());
        sent_.pop_front();
        if (!handler_(sent, *outcome)) {
            sent_.clear();
            session_.dropUnsent();
            return;
        }
    }
}

}  // namespace zeltorav::oracle
