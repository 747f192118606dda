#include "oracle/runner/ScriptRun.h"

#include "common/LineReader.h"
#include "common/SameFile.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/FeedbackText.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/session/Session.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace zeltorav::oracle {
namespace {

// As deep as SQL*Plus lets script files call each other.
constexpr int maximumIncludeDepth = 20;

// An include that cannot be read on: the command that called it fails, not the run.
class IncludeReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string includedPath(const ScriptCommand& command, const std::string& callerPath)
{
    using Client = ScriptCommand::ClientKind;
    const bool sqlPlusStart = command.client == Client::Start || command.client == Client::StartRelative;
    std::filesystem::path file = sqlPlusStart ? firstArgumentWord(command.sendText, Quoting::SqlPlus)
                                              : command.sendText;
    // Only SQL*Plus supplies an extension; psql and sqlite3 take the name as written.
    if (sqlPlusStart && !file.has_extension())
        file += ".sql";
    const bool relative = command.client == Client::StartRelative || command.client == Client::IncludeRelative;
    if (relative && file.is_relative())
        file = std::filesystem::path(callerPath).parent_path() / file;
    return file.string();
}

}  // namespace

ScriptRun::ScriptRun(TOracleSession& session, const ScriptSettings& options)
    : session(&session), options(options), output(session.passwordMask()),
      pipeline_(session, [this](const CommandPipeline::Sent& sent, const CommandOutcome& outcome) {
          return writeOutcome(sent, outcome);
      })
{
}

void ScriptRun::execute(const LineSource& nextLine, const std::string& fileName, std::int64_t bytes)
{
    state = RunState{.dialect = session->dialect(), .stopOnError = options.ExitOnError, .includeStack = {fileName}};
    stopRequested = false;
    pipeline_.clear();
    output.setLogShown(true);
    output.setEchoSpooled(state.settings.echoSpooled);
    // psql's and SQLite's own scripts may hold '&' in SQL: there only what the script defines is replaced.
    variables.reset(input, state.dialect == Dialect::SqlPlus);
    defineLogonVariables();
    output.forgetSecrets();
    scriptBytes = bytes;
    scriptBytesRead = 0;
    const LineSource counted = [this, &nextLine]() -> const std::string* {
        const std::string* line = nextLine();
        // Only this thread writes it: a plain store, no locked add, per line.
        if (line)
            scriptBytesRead.store(scriptBytesRead.load(std::memory_order_relaxed) + std::int64_t(line->size()) + 1,
                                  std::memory_order_relaxed);
        return line;
    };
    try {
        runLines(counted, fileName);
    } catch (...) {
        pipeline_.drain();
        closeSpool(nullptr, fileName);
        throw;
    }
    pipeline_.drain();
    if (stopRequested)
        endStoppedRun();
    closeSpool(nullptr, fileName);
    output.setLogShown(true);
}

void ScriptRun::endStoppedRun()
{
    if (state.loggedOff)
        return writeOwn("Script stopped after " + std::to_string(state.commandsRun)
                        + (state.commandsRun == 1 ? " command." : " commands."));
    try {
        session->rollback();
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    writeOwn("Script stopped after " + std::to_string(state.commandsRun)
             + (state.commandsRun == 1 ? " command" : " commands") + "; what it had not committed was rolled back.");
}

void ScriptRun::runLines(const LineSource& source, const std::string& path)
{
    ScriptSplitter splitter(state.dialect);
    splitter.setVariables(&state.psqlVariables);
    // Elsewhere a COPY ... FROM STDIN fails with the data the splitter holds for it.
    splitter.streamCopyData(state.dialect == Dialect::Psql);
    // Lines read ahead after a refused COPY that turned out to be the script's commands, to be read again.
    std::deque<std::string> replay;
    std::string replayed;
    const LineSource nextLine = [&]() -> const std::string* {
        if (replay.empty())
            return source();
        replayed = std::move(replay.front());
        replay.pop_front();
        return &replayed;
    };
    std::vector<ScriptCommand> completed;
    const auto runCompleted = [&] {
        for (const ScriptCommand& command : completed) {
            if (command.copyDataFollow) {
                pipeline_.drain();
                if (ended())
                    return;
                copyFromScript(command, path, nextLine, splitter, replay);
                countCommand();
            } else if (!sendAhead(command, path)) {
                pipeline_.drain();
                if (ended())
                    return;
                runCommand(command, path);
                // A statement kept for the buffer runs only with the "/" after it.
                if (!command.kept)
                    countCommand();
            }
            if (ended())
                return;
        }
        completed.clear();
    };
    // Each command runs as soon as its last line is read, so output follows the script as it goes.
    while (const std::string* line = nextLine()) {
        // As psql does, the script is read as the server reads strings now, a SET before included.
        splitter.setBackslashStrings(session->backslashStrings());
        splitter.setBlankLinesKept(state.settings.sqlBlankLines);
        // SQL*Plus replaces its variables in each line before it reads the line.
        splitter.addLine(variables.substitutedLine(*line), completed);
        runCompleted();
        if (ended())
            return;
    }
    splitter.finish(completed);
    runCompleted();
}

void ScriptRun::runCommand(const ScriptCommand& command, const std::string& path)
{
    if (command.kind != ScriptCommand::Kind::Client) {
        state.buffer = command;
        state.buffer->kept = false;
        if (command.kept)
            return;
    }
    const ClientHandler* handler = command.kind == ScriptCommand::Kind::Client ? &clientHandlerOf(command.client)
                                                                               : nullptr;
    if (handler && handler->beforeEcho)
        handler->beforeEcho(*this, command);
    if (state.settings.echo && (!handler || handler->echoed))
        output.writeEcho(command.echoText);
    if (!command.refusal.empty()) {
        reportFailure(command, path, QString::fromStdString(command.refusal));
        return;
    }
    if (handler)
        runClient(*handler, command, path);
    else
        runSql(command, path);
    writeServerOutput();
    checkSpool(command, path);
}

void ScriptRun::countCommand()
{
    ++state.commandsRun;
    if (progress)
        progress(state.commandsRun, state.failedCommands);
}

void ScriptRun::runClient(const ClientHandler& handler, const ScriptCommand& command, const std::string& path)
{
    if (state.restrictKey && command.client != ClientKind::Unrestrict && isShellCommand(command.client)) {
        reportFailure(command, path, QStringLiteral("backslash commands are restricted; only \\unrestrict is allowed"));
        return;
    }
    handler.run(*this, command, path);
}

void ScriptRun::runInclude(const ScriptCommand& command, const std::string& path)
{
    const std::string file = includedPath(command, path);
    if (state.includeDepth + 1 > maximumIncludeDepth) {
        reportFailure(command, path,
                      QStringLiteral("Script files may call each other at most %1 deep; %2 was not run.")
                          .arg(maximumIncludeDepth)
                          .arg(QString::fromStdString(file)));
        return;
    }
    std::optional<LineReader> reader;
    try {
        reader.emplace(file, "Cannot open the script file", "Cannot read the script file");
    } catch (const std::runtime_error& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(state.osError);
        return;
    }
    // A script reached again through its own includes would run without end, and in breadth as well as depth.
    if (std::any_of(state.includeStack.begin(), state.includeStack.end(),
                    [&](const std::string& running) { return sameFile(running, file); })) {
        reportFailure(command, path,
                      QStringLiteral("%1 includes itself; it was not run again.").arg(QString::fromStdString(file)));
        return;
    }
    // As SQL*Plus does, the words after the file are the variables 1, 2, ... from now on.
    if (command.client == ScriptCommand::ClientKind::Start
        || command.client == ScriptCommand::ClientKind::StartRelative) {
        const std::vector<std::string> words = argumentWords(command.sendText, Quoting::SqlPlusValues);
        for (std::size_t i = 1; i < words.size(); ++i)
            variables.define(std::to_string(i), words[i]);
    }
    const auto nextLine = [&reader] {
        try {
            return reader->nextLine();
        } catch (const std::runtime_error& error) {
            throw IncludeReadError(error.what());
        }
    };
    try {
        ++state.includeDepth;
        state.includeStack.push_back(file);
        runLines(nextLine, file);
        state.includeStack.pop_back();
        --state.includeDepth;
    } catch (const IncludeReadError& error) {
        state.includeStack.pop_back();
        --state.includeDepth;
        pipeline_.drain();
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(state.osError);
    }
}

void ScriptRun::reportFailure(const ScriptCommand& command, const std::string& path, const QString& message)
{
    ++state.failedCommands;
    output.writeFailure(
        path.empty()
            ? QStringLiteral("ERROR at line %1:").arg(command.firstLine)
            : QStringLiteral("ERROR at line %1 of %2:").arg(command.firstLine).arg(QString::fromStdString(path)),
        message);
    if (state.stopOnError)
        state.stopped = true;
}

// After a failure that WHENEVER watches for: the transaction is ended as it says, and the run too when it
// says EXIT.
void ScriptRun::reportNotSupported(const ScriptCommand& command, const std::string& path, const char* reason)
{
    QString message = QString::fromStdString(command.sendText) + QStringLiteral(" is not supported");
    if (reason)
        message += QStringLiteral(": ") + QString::fromUtf8(reason);
    reportFailure(command, path, message);
}

void ScriptRun::reportDatabaseError(const ScriptCommand& command, const std::string& path, const QString& message)
{
    session->endIfConnectionLost(message);
    reportFailure(command, path, message);
}

void ScriptRun::writeFeedback(const SqlKind& kind, long long rowCount)
{
    if (writesFeedback(state.settings, kind.verb, rowCount))
        writeOwn(feedbackText(kind, rowCount));
}

void ScriptRun::reactTo(const ErrorReaction& reaction)
{
    try {
        endTransaction(reaction.exit ? reaction.exit->end : reaction.end);
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    if (reaction.exit) {
        state.exitStatus = exitStatusOf(*reaction.exit);
        state.stopped = true;
    }
}

// The status of EXIT :name is the variable's value; FAILURE when it holds no number.
std::optional<int> ScriptRun::exitStatusOf(const ExitAction& action) const
{
    if (action.statusVariable.empty())
        return action.status;
    const BindVariables::Variable* variable = state.bindVariables.find(action.statusVariable);
    bool isNumber = false;
    const int status = variable && !variable->value.isNull() ? variable->value.toInt(&isNumber) : 0;
    return isNumber ? status : 1;
}

void ScriptRun::endTransaction(TransactionEnd end)
{
    if (state.loggedOff || end == TransactionEnd::None)
        return;
    if (end == TransactionEnd::Commit)
        session->commit();
    else
        session->rollback();
}

// command is none at the end of the run, where a failure is only said.
void ScriptRun::closeSpool(const ScriptCommand* command, const std::string& path)
{
    if (!state.spool)
        return;
    output.spoolTo(nullptr);
    state.spool->close();
    const std::string failure = state.spool->failure();
    state.spool.reset();
    if (failure.empty())
        return;
    if (!command)
        return writeOwn(failure);
    reportFailure(*command, path, QString::fromStdString(failure));
    reactTo(state.osError);
}

// A spool file that could not be written is given up; the command during which it failed fails with it.
void ScriptRun::checkSpool(const ScriptCommand& command, const std::string& path)
{
    if (state.spool && !state.spool->failure().empty())
        closeSpool(&command, path);
}

void ScriptRun::writeServerOutput()
{
    if (!state.settings.serverOutput.on || state.loggedOff)
        return;
    try {
        for (const QString& line : session->takeServerOutput())
            write(line);
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
}

bool ScriptRun::reportIfLoggedOff(const ScriptCommand& command, const std::string& path)
{
    if (!state.loggedOff)
        return false;
    reportFailure(command, path, QStringLiteral("Not connected: the script logged off; a CONNECT logs it on again."));
    return true;
}

// SQL*Plus's own variables of the logon, which install scripts name: who, where, since when. The database
// text goes without its passwords, as everything shown does.
void ScriptRun::defineLogonVariables()
{
    variables.define("_USER", session->username().toStdString());
    variables.define("_CONNECT_IDENTIFIER", databaseWithoutPassword(session->database()).trimmed().toStdString());
    variables.define("_PRIVILEGE", std::string());
    variables.define("_DATE",
                     QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")).toUpper().toStdString());
}

namespace {

const ClientHandler* findHandler(ClientKind kind)
{
    for (const auto& family : {sqlPlusHandlers(), substitutionHandlers(), psqlHandlers()}) {
        for (const ClientHandler& handler : family) {
            if (handler.kind == kind)
                return &handler;
        }
    }
    return nullptr;
}

}  // namespace

const ClientHandler& clientHandlerOf(ClientKind kind)
{
    // Every kind that a row names has its handler: checked once, before any is used.
    static const bool everyRowHandled = [] {
        for (const auto& rows :
             {std::span<const ClientCommandRow>(sqlPlusCommands), std::span<const ClientCommandRow>(psqlCommands),
              std::span<const ClientCommandRow>(sqliteShellCommands)}) {
            for (const ClientCommandRow& row : rows) {
                if (!findHandler(row.kind))
                    throw std::logic_error("The client command " + std::string(row.word) + " has no handler");
            }
        }
        return true;
    }();
    const ClientHandler* handler = everyRowHandled ? findHandler(kind) : nullptr;
    if (!handler)
        throw std::logic_error("A command that is SQL has no client command handler");
    return *handler;
}

}  // namespace zeltorav::oracle
