// COPY ... FROM STDIN whose data are the script's next lines, and what a refused one leaves of them.
#include "oracle/language/StatementKind.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/session/Session.h"

#include <iterator>

namespace zeltorav::oracle {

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
// COPY ... FROM STDIN, they are that COPY's data, as in pg_dump's output: they are skipped up to it, and said
// so, instead of being run as SQL.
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
        probed.clear();
        if (probe.readingCopyData())
            break;
    }
    replay.insert(replay.begin(), std::make_move_iterator(ahead.begin()), std::make_move_iterator(ahead.end()));
}

}  // namespace zeltorav::oracle
