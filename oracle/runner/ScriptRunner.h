#pragma once

#include "common/LineReader.h"
#include "common/RunLog.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/runner/ScriptSettings.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeltorav::oracle {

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

    // How much of its own lines (not of its includes) the run under way has read, and their size, in bytes
    // with a line end each. Safe from another thread.
    std::int64_t scriptBytesRead() const { return run_.scriptBytesRead.load(std::memory_order_relaxed); }
    std::int64_t scriptBytes() const { return run_.scriptBytes.load(std::memory_order_relaxed); }

    // Called after each command of a run, so that a caller can show progress.
    using CommandProgress = std::function<void(int commandsRun, int failedCommands)>;
    void setProgress(CommandProgress progress);
    // Who answers ACCEPT and is asked for variables the script has not defined; nullptr: nobody.
    void setInput(ScriptInput* input);
    // Ends the run after the command under way, rolls back what the script has not committed and says so.
    // Safe from a signal handler and from within the progress callback.
    void requestStop() noexcept;

private:
    ScriptRun run_;
    // The file streamFromFile named, and its reader, opened there and again for each later run.
    std::string loadedFile_;
    std::optional<LineReader> loadedReader_;
};

}  // namespace zeltorav::oracle
