#include "oracle/AutoExecution.h"

#include "oracle/logon/LogonPrompt.h"
#include "oracle/runner/FeedbackText.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"

namespace zeltorav::oracle {

namespace {

// The log must not stay the runner's output list once the run is over, whichever way it ends.
class OutputAttachment {
public:
    OutputAttachment(TOracleScript& script, RunLog& log) : script_(script) { script_.setOutput(&log); }
    ~OutputAttachment() { script_.setOutput(nullptr); }
    OutputAttachment(const OutputAttachment&) = delete;
    OutputAttachment& operator=(const OutputAttachment&) = delete;

private:
    TOracleScript& script_;
};

}  // namespace

void runScriptOnOracle(const std::string& outputPath, RunLog& log, TOracleSession& session, LogonPrompt& logon,
                       TOracleScript& script)
{
    log.append("Executing script... ");
    const OutputAttachment attachment(script, log);
    script.streamFromFile(outputPath);
    if (!session.Connected()) {
        if (logon.Execute()) {
            session.LogOn();
            log.append("Oracle LoggedOn.");
        } else {
            log.append("LogOn canceled.");
        }
    }
    if (session.Connected()) {
        script.Execute();
        log.appendOfKind(summaryText(script.commandsRun(), script.failedCommands()), LineKind::Summary);
        if (const std::optional<int> status = script.exitStatus())
            log.appendOfKind("The script exited with status " + std::to_string(*status) + ".", LineKind::Summary);
        session.LogOff();
        log.append("Oracle LoggedOff.");
    }
    log.append("Done.");
}

}  // namespace zeltorav::oracle
