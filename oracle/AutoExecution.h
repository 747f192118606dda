#pragma once

#include "common/RunLog.h"

#include <string>

namespace zeltorav::oracle {

class LogonPrompt;
class TOracleScript;
class TOracleSession;

// Runs the script file just written on the session: logs on through the prompt when not connected, runs
// it with its output going into the log, logs off. A run that fails after the logon leaves the session
// connected, and the next run uses that connection.
void runScriptOnOracle(const std::string& outputPath, zeltorav::RunLog& log, TOracleSession& session,
                       LogonPrompt& logon, TOracleScript& script);

}  // namespace zeltorav::oracle
