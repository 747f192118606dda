#pragma once

#include "common/RunLog.h"
#include "oracle/language/PsqlVariables.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/runner/BindVariables.h"
#include "oracle/runner/CommandPipeline.h"
#include "oracle/runner/ExitAction.h"
#include "oracle/runner/OutputSink.h"
#include "oracle/runner/PsqlPrintOptions.h"
#include "oracle/runner/ScriptSettings.h"
#include "oracle/runner/SpoolFile.h"
#include "oracle/runner/SqlPlusSettings.h"
#include "oracle/runner/SubstitutionVariables.h"

#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeltorav::oracle {

struct ClientHandler;
class QueryPrinter;
class ScriptInput;
class TOracleSession;

// What one Execute changes as it goes; a run starts from a fresh one.
struct RunState {
    Dialect dialect = Dialect::SqlPlus;  // the session's, for the run under way
    int failedCommands = 0;
    int commandsRun = 0;
    bool stopped = false;
    bool stopOnError = false;  // ExitOnError, or psql's ON_ERROR_STOP once the script has set it
    int includeDepth = 0;      // of the script file being read: 0 for the script, 1 for a file it calls...
    std::vector<std::string> includeStack = {};  // the script files being run, outermost first
    SqlPlusSettings settings = {};
    ErrorReaction sqlError = {};  // WHENEVER SQLERROR
    ErrorReaction osError = {};   // WHENEVER OSERROR
    std::optional<int> exitStatus = {};
    std::unique_ptr<SpoolFile> spool = {};
    BindVariables bindVariables = {};
    bool loggedOff = false;  // by the script's DISCONNECT or a CONNECT that failed
    // The type and name of the stored object the script created last, for SHOW ERRORS.
    std::optional<std::pair<std::string, std::string>> storedObject = {};
    std::optional<std::string> restrictKey = {};  // set by psql's \restrict until its \unrestrict
    PsqlVariables psqlVariables = {};
    std::optional<bool> autoCommit = {};  // psql's AUTOCOMMIT, once the script has set it
    bool timing = false;                  // psql's \timing
    PsqlPrintOptions psqlPrint = {};
    // SQL*Plus's buffer: the last SQL statement or PL/SQL block, for "/" and RUN.
    std::optional<ScriptCommand> buffer = {};
    // COLUMN ... NEW_VALUE: the variables that each query sets from its last row, by column name in upper case.
    std::vector<std::pair<std::string, std::string>> newValues = {};
};

// TOracleScript's run: what every command needs (the session, the output, the state) and the steps that run
// the script's lines, SQL (SqlExecution.cpp) and includes. Each client command is carried out by its handler
// (ClientHandlers.h), which gets the run and the command.
class ScriptRun {
public:
    ScriptRun(TOracleSession& session, const ScriptSettings& options);
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The next line of a script, valid until the next call; nullptr after the last.
    using LineSource = std::function<const std::string*()>;
    // The script's lines, from a file read as it runs or from lines held, bytes long in all (for the share
    // read); what the source throws ends the run, its spool file closed.
    void execute(const LineSource& nextLine, const std::string& fileName, std::int64_t bytes);
    void runLines(const LineSource& nextLine, const std::string& path);
    // @, @@, START, \i, \ir and .read.
    void runInclude(const ScriptCommand& command, const std::string& path);
    void runSql(const ScriptCommand& command, const std::string& path);

    // The failure of a command: "ERROR at line", then the message.
    void reportFailure(const ScriptCommand& command, const std::string& path, const QString& message);
    // The failure of SQL sent to the database, which may have lost the connection with it.
    void reportDatabaseError(const ScriptCommand& command, const std::string& path, const QString& message);
    // "... is not supported", for a command that is not carried out, by the name it carries.
    void reportNotSupported(const ScriptCommand& command, const std::string& path, const char* reason = nullptr);
    bool reportIfLoggedOff(const ScriptCommand& command, const std::string& path);
    // The feedback line after a successful command, where SET FEEDBACK asks for one.
    void writeFeedback(const SqlKind& kind, long long rowCount);
    void reactTo(const ErrorReaction& reaction);
    void endTransaction(TransactionEnd end);
    std::optional<int> exitStatusOf(const ExitAction& action) const;
    // command is none at the end of the run, where a failure is only said.
    void closeSpool(const ScriptCommand* command, const std::string& path);
    void defineLogonVariables();
    bool ended() const { return state.stopped || stopRequested; }
    // AutoCommit, or psql's AUTOCOMMIT once the script has set it.
    bool autoCommit() const { return state.autoCommit.value_or(options.AutoCommit); }
    // How a query's rows are laid out: SET's options and psql's print options; \gx asks for expanded records.
    QueryLayout queryLayout(bool expanded) const;

    template <class Text>
    void write(const Text& text)
    {
        output.write(text);
    }
    template <class Text>
    void writeOwn(const Text& text)
    {
        output.writeOwn(text);
    }

    TOracleSession* session;
    const ScriptSettings& options;
    OutputSink output;
    RunState state;
    SubstitutionVariables variables;
    ScriptInput* input = nullptr;
    std::function<void(int commandsRun, int failedCommands)> progress;
    std::atomic<bool> stopRequested = false;
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
    // How much of its own lines the run has read, and their size, in bytes with a line end each; another
    // thread reads them while a long command runs.
    std::atomic<std::int64_t> scriptBytesRead = 0;
    std::atomic<std::int64_t> scriptBytes = 0;

private:
    void runCommand(const ScriptCommand& command, const std::string& path);
    void runClient(const ClientHandler& handler, const ScriptCommand& command, const std::string& path);
    // COPY ... FROM STDIN with its data in the script's next lines (CopyFromScript.cpp).
    void copyFromScript(const ScriptCommand& command, const std::string& path, const LineSource& nextLine,
                        ScriptSplitter& splitter, std::deque<std::string>& replay);
    void skipRefusedCopyData(const LineSource& nextLine, ScriptSplitter& splitter, std::deque<std::string>& replay);
    // psql's \gset: the one row's values become variables.
    void takeGset(QSqlQuery& query, const ScriptCommand& command, const std::string& path);
    bool sendAhead(const ScriptCommand& command, const std::string& path);
    bool writeOutcome(const CommandPipeline::Sent& sent, const CommandOutcome& outcome);
    void countCommand();
    void checkSpool(const ScriptCommand& command, const std::string& path);
    void writeServerOutput();
    void endStoppedRun();
    // The command run on the session, bound to the variables it names, if any.
    QSqlQuery executeStatement(const std::string& sendText, const SqlKind& kind);
    void rememberStoredObject(const ScriptCommand& command, const SqlKind& kind);
    void takeNewValues(const QueryPrinter& printer);

    CommandPipeline pipeline_;
};

}  // namespace zeltorav::oracle
