// COPY ... FROM STDIN whose data are the script's next lines, and what a refused one leaves of them.
#include "oracle/language/ClientCommands.h"
#include "oracle/language/CopyCommand.h"
#include "oracle/language/StatementKind.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/session/Session.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace zeltorav::oracle {
namespace {

// What COPY's text format reads at a line's start as an escape, never one of psql's commands.
constexpr std::array<std::string_view, 8> copyEscapes{"\\b", "\\f", "\\n", "\\r", "\\t", "\\v", "\\x", "\\N"};

// A line that only the script's commands hold: a psql command by its word, or a COPY that takes the lines after
// it (one sent among others too).
bool startsCommands(const ScriptCommand& command)
{
    const std::string_view word = command.client == ClientKind::Psql ? std::string_view(command.sendText) : "";
    if (command.kind == ScriptCommand::Kind::Client)
        return (isShellCommand(command.client) && command.client != ClientKind::Psql)
               || (isPsqlCommandWord(word)
                   && std::find(copyEscapes.begin(), copyEscapes.end(), word) == copyEscapes.end());
    return clientCopyOf(command.sendText) != CopyStream::None;
}

}  // namespace

// COPY ... FROM STDIN reads its data from the script's lines up to "\.", as they are sent.
void ScriptRun::copyFromScript(const ScriptCommand& command, const std::string& path, const LineSource& nextLine,
                               ScriptSplitter& splitter, std::deque<std::string>& replay)
{
    if (state.settings.echo)
        output.writeEcho(command.echoText);
    bool dataRead = false;
    const CopyInput input = [&](std::string& piece) {
        dataRead = true;
        const std::string* line = nextLine();
        if (!line)
            return false;
        splitter.passLine();
        if (*line == "\\.")
            return false;
        piece.assign(*line);
        piece.push_back('\n');
        return true;
    };
    if (reportIfLoggedOff(command, path)) {
        skipRefusedCopyData(nextLine, splitter, replay);
        return;
    }
    try {
        const SqlKind kind = sqlKindOf(command.sendText, state.dialect);
        const long long rowCount =
            session->copy(command.sendText, kind, input, [this](const QString& row) { write(row); });
        if (autoCommit())
            session->commit();
        writeFeedback(kind, rowCount);
    } catch (const CommandError& error) {
        session->endIfConnectionLost(QString::fromUtf8(error.what()));
        reportFailure(command, path, QString::fromUtf8(error.what()));
        if (!dataRead)
            skipRefusedCopyData(nextLine, splitter, replay);
        reactTo(state.sqlError);
    }
}

// psql reads the lines after a COPY the server refused as commands. Where a "\." line comes before another
// COPY that the client feeds and before a line with a psql command, they are that COPY's data, as in
// pg_dump's output: they are skipped up to it, and said so, instead of being run as SQL.
void ScriptRun::skipRefusedCopyData(const LineSource& nextLine, ScriptSplitter& splitter,
                                    std::deque<std::string>& replay)
{
    std::vector<std::string> ahead;
    ScriptSplitter probe(Dialect::Psql);
    probe.setBackslashStrings(session->backslashStrings());
    std::vector<ScriptCommand> probed;
    while (const std::string* line = nextLine()) {
        if (*line == "\\.") {
            const int first = splitter.lineNumber() + 1;
            for (std::size_t i = 0; i <= ahead.size(); ++i)
                splitter.passLine();
            writeOwn(QStringLiteral("Lines %1 to %2 not run: the data of the COPY the server refused, up to \\.")
                         .arg(first)
                         .arg(splitter.lineNumber()));
            return;
        }
        ahead.push_back(*line);
        probe.addLine(*line, probed);
        const bool commands = probe.readingCopyData() || std::any_of(probed.begin(), probed.end(), startsCommands);
        probed.clear();
        if (commands)
            break;
    }
    replay.insert(replay.begin(), std::make_move_iterator(ahead.begin()), std::make_move_iterator(ahead.end()));
}

}  // namespace zeltorav::oracle
