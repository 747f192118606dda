/*
 * Feeds a script to the ScriptRun it owns, either from the lines held in Lines or from a file read
 * as the run goes, and passes the caller's output, input and progress hooks on to that run. An
 * empty loadedFile_ is what makes Execute take Lines.
 */
#include "oracle/runner/ScriptRunner.h"

#include "common/TextFile.h"
#include "oracle/session/Session.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

namespace zeltorav::oracle {

TOracleScript::TOracleScript(TOracleSession* session, QObject* parent) : QObject(parent), run_(*session, *this)
{
    connect(session, &TOracleSession::serverMessage, this, [this](const QString& message) { run_.write(message); });
}

void TOracleScript::loadLinesFromFile(const std::string& path)
{
    Lines.clear();
    loadedReader_.reset();
    loadedFile_.clear();
    // Set before the read, so a file that cannot be read leaves an empty script under its own
    // name.
    FileName = path;
    Lines = splitScriptLines(readFileBytes(path, "Cannot open the script file", "Cannot read the script file"));
}

void TOracleScript::streamFromFile(const std::string& path)
{
    Lines.clear();
    loadedReader_.emplace(path, "Cannot open the script file", "Cannot read the script file");
    loadedFile_ = path;
    FileName = path;
}

void TOracleScript::setOutput(zeltorav::RunLog* output)
{
    run_.output.attach(output);
}

void TOracleScript::Execute()
{
    if (loadedFile_.empty()) {
        std::int64_t bytes = 0;
        // One byte more for each line end: the lines "ab" and "" make 3 + 1 = 4.
        for (const std::string& line : Lines)
            bytes += std::int64_t(line.size()) + 1;
        std::size_t next = 0;
        run_.execute([this, &next] { return next < Lines.size() ? &Lines[next++] : nullptr; }, FileName, bytes);
        return;
    }
    if (!loadedReader_)
        loadedReader_.emplace(loadedFile_, "Cannot open the script file", "Cannot read the script file");
    LineReader& reader = *loadedReader_;
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(loadedFile_, unknown);
    try {
        // A size that cannot be found is passed as 0 and does not stop the run.
        run_.execute([&reader] { return reader.nextLine(); }, FileName, unknown ? 0 : std::int64_t(size));
    } catch (...) {
        // Dropped on both ways out: a reader left part way would start the next Execute in the
        // middle of the file.
        loadedReader_.reset();
        throw;
    }
    loadedReader_.reset();
}

int TOracleScript::failedCommands() const
{
    return run_.state.failedCommands;
}

int TOracleScript::commandsRun() const
{
    return run_.state.commandsRun;
}

std::optional<int> TOracleScript::exitStatus() const
{
    return run_.state.exitStatus;
}

void TOracleScript::setProgress(CommandProgress progress)
{
    run_.progress = std::move(progress);
}

void TOracleScript::setInput(ScriptInput* input)
{
    run_.input = input;
}

void TOracleScript::requestStop() noexcept
{
    run_.stopRequested = true;
}

}  // namespace zeltorav::oracle
