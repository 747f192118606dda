#pragma once

#include "common/LineReader.h"
#include "common/RunLog.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/runner/BindVariables.h"
#include "oracle/runner/CommandPipeline.h"
#include "oracle/runner/ExitAction.h"
#include "oracle/runner/OutputSink.h"
#include "oracle/runner/ScriptSettings.h"
#include "oracle/runner/SpoolFile.h"
#include "oracle/runner/SqlPlusSettings.h"
#include "oracle/runner/SubstitutionVariables.h"

#include <QObject>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeltorav::oracle {

class QueryPrinter;
class ScriptInput;
class TOracleSession;

// Runs a script on a session command by command, split by the rules of the session's database, and writes
// what SQL*Plus would: each command as written, query rows under headings, a feedback line after each
// successful command, and for a failed one where it starts followed by the database's message.
class TOracleScript : public QObject, public ScriptSettings {
    Q_OBJECT

public:
    explicit TOracleScript(TOracleSession* session, QObject* parent = nullptr);

    // The script, one line (UTF-8 bytes, no line end) per entry, but after streamFromFile.
    std::vector<std::string> Lines;
    // The name error lines give the script by, and the folder "@@" names are found in; set by
    // loadLinesFromFile and streamFromFile.
    std::string FileName;

    // Replaces Lines with the lines of the file. Throws std::runtime_error naming the path and the reason.
    void loadLinesFromFile(const std::string& path);
    // Makes the file the script instead of Lines, until loadLinesFromFile: Execute reads it a line at a time,
    // so that memory holds the longest command, not the file. Throws as loadLinesFromFile when it cannot be
    // opened, and Execute when it cannot be read on.
    void streamFromFile(const std::string& path);
    // Every output line is appended the moment it is produced; nullptr detaches.
    void setOutput(zeltorav::RunLog* output);
    // Runs all commands; a command the database refuses is an output line, not an exception. Throws when
    // the session is not logged on.
    void Execute();
    // The commands of the last Execute that failed, missing include files among them.
    int failedCommands() const;
    // The commands of the last Execute that ran, failed ones included.
    int commandsRun() const;
    // The exit status the last Execute's script asked for with EXIT or WHENEVER ... EXIT; none when it
    // named none.
    std::optional<int> exitStatus() const;

    // Called after each command of a run, so that a caller can show progress or keep a window live.
    using CommandProgress = std::function<void(int commandsRun, int failedCommands)>;
    void setProgress(CommandProgress progress);
    // Who answers ACCEPT and is asked for variables the script has not defined; nullptr: nobody.
    void setInput(ScriptInput* input);
    // Ends the run after the command under way, rolls back what the script has not committed and says so.
    // Safe from a signal handler and from within the progress callback.
    void requestStop() noexcept;

private:
    // The next line of a script, valid until the next call; nullptr after the last.
    using LineSource = std::function<const std::string*()>;

    void runLines(const LineSource& nextLine, const std::string& path, int depth);
    void runLoadedFile();
    void runCommand(const ScriptCommand& command, const std::string& path, int depth);
    bool sendAhead(const ScriptCommand& command, const std::string& path);
    bool writeOutcome(const CommandPipeline::Sent& sent, const CommandOutcome& outcome);
    void countCommand();
    void runSql(const ScriptCommand& command, const std::string& path);
    void runClient(const ScriptCommand& command, const std::string& path, int depth);
    void runInclude(const ScriptCommand& command, const std::string& path, int depth);
    void setVariable(const ScriptCommand& command, const std::string& path);
    void restrict(const ScriptCommand& command, const std::string& path);
    void unrestrict(const ScriptCommand& command, const std::string& path);
    void connectTo(const ScriptCommand& command, const std::string& path);
    void exitRun(const ScriptCommand& command, const std::string& path);
    // SQL*Plus's own commands (ScriptRunnerSqlPlus.cpp).
    void runSet(const ScriptCommand& command, const std::string& path);
    void runWhenever(const ScriptCommand& command, const std::string& path);
    void reactTo(const ErrorReaction& reaction);
    void endTransaction(TransactionEnd end);
    void spool(const ScriptCommand& command, const std::string& path);
    void closeSpool(const ScriptCommand* command, const std::string& path);
    void checkSpool(const ScriptCommand& command, const std::string& path);
    void maskConnectPasswords(const ScriptCommand& command);
    void connectAgain(const ScriptCommand& command, const std::string& path);
    void disconnect(const ScriptCommand& command, const std::string& path);
    void executeCall(const ScriptCommand& command, const std::string& path);
    void show(const ScriptCommand& command, const std::string& path);
    void showErrors(const ScriptCommand& command, const std::string& path, const std::vector<std::string>& words);
    void describe(const ScriptCommand& command, const std::string& path);
    void rememberStoredObject(const ScriptCommand& command, const SqlKind& kind);
    void writeServerOutput();
    void declareVariable(const ScriptCommand& command, const std::string& path);
    void printVariables(const ScriptCommand& command, const std::string& path);
    // The command run on the session, bound to the variables it names, if any.
    QSqlQuery executeStatement(const std::string& sendText, const SqlKind& kind);
    std::optional<int> exitStatusOf(const ExitAction& action) const;
    bool reportIfLoggedOff(const ScriptCommand& command, const std::string& path);
    void defineLogonVariables();
    void setDefine(const ScriptCommand& command, const std::string& path);
    void define(const ScriptCommand& command, const std::string& path);
    void undefine(const ScriptCommand& command, const std::string& path);
    void accept(const ScriptCommand& command, const std::string& path);
    void column(const ScriptCommand& command);
    void takeNewValues(const QueryPrinter& printer);
    void runBuffer(const std::string& path);
    void reportUnsupported(const ScriptCommand& command, const std::string& path, const char* reason = nullptr);
    void reportFailure(const ScriptCommand& command, const std::string& path, const QString& message);
    bool ended() const { return stopped_ || stopRequested_; }
    void endStoppedRun();
    template <class Text>
    void write(const Text& text)
    {
        output_.write(text);
    }
    template <class Text>
    void writeOwn(const Text& text)
    {
        output_.writeOwn(text);
    }

    TOracleSession* session_;
    Dialect dialect_ = Dialect::SqlPlus;  // the session's, for the run under way
    OutputSink output_;
    int failedCommands_ = 0;
    int commandsRun_ = 0;
    bool stopped_ = false;
    bool stopOnError_ = false;  // ExitOnError, or psql's ON_ERROR_STOP once the script has set it
    SqlPlusSettings settings_;
    ErrorReaction sqlError_;  // WHENEVER SQLERROR
    ErrorReaction osError_;   // WHENEVER OSERROR
    std::optional<int> exitStatus_;
    std::unique_ptr<SpoolFile> spool_;
    BindVariables bindVariables_;
    bool loggedOff_ = false;  // by the script's DISCONNECT or a CONNECT that failed
    // The type and name of the stored object the script created last, for SHOW ERRORS.
    std::optional<std::pair<std::string, std::string>> storedObject_;
    std::optional<std::string> restrictKey_;  // set by psql's \restrict until its \unrestrict
    SubstitutionVariables variables_;
    // SQL*Plus's buffer: the last SQL statement or PL/SQL block, for "/" and RUN.
    std::optional<ScriptCommand> buffer_;
    // COLUMN ... NEW_VALUE: the variables that each query sets from its last row, by column name in upper case.
    std::vector<std::pair<std::string, std::string>> newValues_;
    ScriptInput* input_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
    CommandProgress progress_;
    CommandPipeline pipeline_;
    // The file streamFromFile named, and its reader, opened there and again for each later run.
    std::string loadedFile_;
    std::optional<LineReader> loadedReader_;
};

}  // namespace zeltorav::oracle
