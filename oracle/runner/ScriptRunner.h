#pragma once

#include "common/RunLog.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/runner/CommandPipeline.h"
#include "oracle/runner/OutputSink.h"
#include "oracle/runner/ScriptSettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

class TOracleSession;

// Runs a script on a session command by command, split by the rules of the session's database, and writes
// what SQL*Plus would: each command as written, query rows under headings, a feedback line after each
// successful command, and for a failed one where it starts followed by the database's message.
class TOracleScript : public QObject, public ScriptSettings {
    Q_OBJECT

public:
    explicit TOracleScript(TOracleSession* session, QObject* parent = nullptr);

    // The script, one line (UTF-8 bytes, no line end) per entry.
    std::vector<std::string> Lines;
    // The name error lines give the script by, and the folder "@@" names are found in; set by
    // loadLinesFromFile.
    std::string FileName;

    // Replaces Lines with the lines of the file. Throws std::runtime_error naming the path and the reason.
    void loadLinesFromFile(const std::string& path);
    // Every output line is appended the moment it is produced; nullptr detaches.
    void setOutput(zeltorav::RunLog* output);
    // Runs all commands; a command the database refuses is an output line, not an exception. Throws when
    // the session is not logged on.
    void Execute();
    // The commands of the last Execute that failed, missing include files among them.
    int failedCommands() const;
    // The commands of the last Execute that ran, failed ones included.
    int commandsRun() const;

    // Called after each command of a run, so that a caller can show progress or keep a window live.
    using CommandProgress = std::function<void(int commandsRun, int failedCommands)>;
    void setProgress(CommandProgress progress);
    // Ends the run after the command under way, rolls back what the script has not committed and says so.
    // Safe from a signal handler and from within the progress callback.
    void requestStop() noexcept;

private:
    // The next line of a script, valid until the next call; nullptr after the last.
    using LineSource = std::function<const std::string*()>;

    void runLines(const LineSource& nextLine, const std::string& path, int depth);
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
    bool stopOnError_ = false;                // ExitOnError, or psql's ON_ERROR_STOP once the script has set it
    std::optional<std::string> restrictKey_;  // set by psql's \restrict until its \unrestrict
    std::atomic<bool> stopRequested_ = false;
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
    CommandProgress progress_;
    CommandPipeline pipeline_;
};

}  // namespace zeltorav::oracle
