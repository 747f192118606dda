#include "oracle/runner/ScriptRunner.h"

#include "common/LineReader.h"
#include "common/TextFile.h"
#include "oracle/language/CommandEncoding.h"
#include "oracle/language/ShellCommand.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/StatementKind.h"
#include "oracle/runner/FeedbackText.h"
#include "oracle/runner/QueryPrinter.h"
#include "oracle/session/Session.h"

#include <QSqlQuery>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace zeltorav::oracle {
namespace {

// As deep as SQL*Plus lets script files call each other.
constexpr int maximumIncludeDepth = 20;

// An include that cannot be read on: the command that called it fails, not the run.
class IncludeReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first word of a client command's argument, or the text in double quotes that starts it: the file of
// @, @@ and START, the action of EXIT.
std::string firstArgument(std::string_view argument)
{
    argument = sqltext::trim(argument);
    if (argument.starts_with('"')) {
        const std::size_t closing = argument.find('"', 1);
        return std::string(
            argument.substr(1, closing == std::string_view::npos ? std::string_view::npos : closing - 1));
    }
    std::size_t end = 0;
    while (end < argument.size() && !sqltext::isBlank(argument[end]))
        ++end;
    return std::string(argument.substr(0, end));
}

// The last word of EXIT's argument: COMMIT or ROLLBACK follow the exit code, as in EXIT SUCCESS COMMIT.
std::string lastWord(std::string_view argument)
{
    argument = sqltext::trimRight(argument);
    std::size_t begin = argument.size();
    while (begin > 0 && !sqltext::isBlank(argument[begin - 1]))
        --begin;
    return std::string(argument.substr(begin));
}

std::string includedPath(const ScriptCommand& command, const std::string& callerPath)
{
    using Client = ScriptCommand::ClientKind;
    const bool sqlPlusStart = command.client == Client::Start || command.client == Client::StartRelative;
    std::filesystem::path file = sqlPlusStart ? firstArgument(command.sendText) : command.sendText;
    // Only SQL*Plus supplies an extension; psql and sqlite3 take the name as written.
    if (sqlPlusStart && !file.has_extension())
        file += ".sql";
    const bool relative = command.client == Client::StartRelative || command.client == Client::IncludeRelative;
    if (relative && file.is_relative())
        file = std::filesystem::path(callerPath).parent_path() / file;
    return file.string();
}

// psql's reading of a boolean variable's value: a unique prefix of on, off, true, false, yes or no, or 1 or 0.
std::optional<bool> booleanValue(const std::string& value)
{
    const std::string upper = sqltext::upperCase(value);
    const auto prefixOf = [&](std::string_view word, std::size_t shortest) {
        return upper.size() >= shortest && std::string_view(word).starts_with(upper);
    };
    if (upper == "1" || prefixOf("TRUE", 1) || prefixOf("YES", 1) || prefixOf("ON", 2))
        return true;
    if (upper == "0" || prefixOf("FALSE", 1) || prefixOf("NO", 1) || prefixOf("OFF", 2))
        return false;
    return std::nullopt;
}

bool changesRows(SqlVerb verb)
{
    return verb == SqlVerb::Insert || verb == SqlVerb::Update || verb == SqlVerb::Delete || verb == SqlVerb::Merge;
}

}  // namespace

TOracleScript::TOracleScript(TOracleSession* session, QObject* parent)
    : QObject(parent), session_(session), output_(session->passwordMask()),
      pipeline_(*session, [this](const CommandPipeline::Sent& sent, const CommandOutcome& outcome) {
          return writeOutcome(sent, outcome);
      })
{
    connect(session_, &TOracleSession::serverMessage, this, [this](const QString& message) { write(message); });
}

void TOracleScript::loadLinesFromFile(const std::string& path)
{
    Lines.clear();
    loadedReader_.reset();
    loadedFile_.clear();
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

void TOracleScript::runLoadedFile()
{
    if (!loadedReader_)
        loadedReader_.emplace(loadedFile_, "Cannot open the script file", "Cannot read the script file");
    LineReader& reader = *loadedReader_;
    try {
        runLines([&reader] { return reader.nextLine(); }, FileName, 0);
    } catch (...) {
        loadedReader_.reset();
        pipeline_.drain();
        closeSpool(nullptr, FileName);
        throw;
    }
    loadedReader_.reset();
}

void TOracleScript::setOutput(zeltorav::RunLog* output)
{
    output_.attach(output);
}

void TOracleScript::Execute()
{
    failedCommands_ = 0;
    commandsRun_ = 0;
    stopped_ = false;
    stopOnError_ = ExitOnError;
    restrictKey_.reset();
    stopRequested_ = false;
    pipeline_.clear();
    dialect_ = session_->dialect();
    settings_ = {};
    output_.setLogShown(true);
    output_.setEchoSpooled(settings_.echoSpooled);
    sqlError_ = {};
    osError_ = {};
    exitStatus_.reset();
    loggedOff_ = false;
    storedObject_.reset();
    bindVariables_ = {};
    // psql's and SQLite's own scripts may hold '&' in SQL: there only what the script defines is replaced.
    variables_.reset(input_, dialect_ == Dialect::SqlPlus);
    defineLogonVariables();
    output_.forgetSecrets();
    buffer_.reset();
    newValues_.clear();
    if (!loadedFile_.empty()) {
        runLoadedFile();
    } else {
        std::size_t next = 0;
        runLines([this, &next] { return next < Lines.size() ? &Lines[next++] : nullptr; }, FileName, 0);
    }
    pipeline_.drain();
    if (stopRequested_)
        endStoppedRun();
    closeSpool(nullptr, FileName);
    output_.setLogShown(true);
}

int TOracleScript::failedCommands() const
{
    return failedCommands_;
}

int TOracleScript::commandsRun() const
{
    return commandsRun_;
}

std::optional<int> TOracleScript::exitStatus() const
{
    return exitStatus_;
}

void TOracleScript::setProgress(CommandProgress progress)
{
    progress_ = std::move(progress);
}

void TOracleScript::setInput(ScriptInput* input)
{
    input_ = input;
}

void TOracleScript::requestStop() noexcept
{
    stopRequested_ = true;
}

void TOracleScript::endStoppedRun()
{
    if (loggedOff_)
        return writeOwn("Script stopped after " + std::to_string(commandsRun_)
                        + (commandsRun_ == 1 ? " command." : " commands."));
    try {
        session_->rollback();
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    writeOwn("Script stopped after " + std::to_string(commandsRun_) + (commandsRun_ == 1 ? " command" : " commands")
             + "; what it had not committed was rolled back.");
}

void TOracleScript::runLines(const LineSource& nextLine, const std::string& path, int depth)
{
    ScriptSplitter splitter(dialect_);
    std::vector<ScriptCommand> completed;
    const auto runCompleted = [&] {
        for (const ScriptCommand& command : completed) {
            if (!sendAhead(command, path)) {
                pipeline_.drain();
                if (ended())
                    return;
                runCommand(command, path, depth);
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
        splitter.setBackslashStrings(session_->backslashStrings());
        splitter.setBlankLinesKept(settings_.sqlBlankLines);
        // SQL*Plus replaces its variables in each line before it reads the line.
        splitter.addLine(variables_.substitutedLine(*line), completed);
        runCompleted();
        if (ended())
            return;
    }
    splitter.finish(completed);
    runCompleted();
}

void TOracleScript::runCommand(const ScriptCommand& command, const std::string& path, int depth)
{
    if (command.kind != ScriptCommand::Kind::Client) {
        buffer_ = command;
        buffer_->kept = false;
        if (command.kept)
            return;
    }
    if (command.client == ScriptCommand::ClientKind::SqlPlusConnect)
        maskConnectPasswords(command);
    // The buffer's run echoes what it runs.
    if (settings_.echo && command.client != ScriptCommand::ClientKind::RunBuffer)
        output_.writeEcho(command.echoText);
    if (command.kind == ScriptCommand::Kind::Client)
        runClient(command, path, depth);
    else
        runSql(command, path);
    writeServerOutput();
    checkSpool(command, path);
}

void TOracleScript::runBuffer(const std::string& path)
{
    if (!buffer_) {
        writeOwn(std::string_view("Nothing in SQL buffer to run."));
        return;
    }
    const ScriptCommand command = *buffer_;
    if (settings_.echo)
        output_.writeEcho(command.echoText);
    runSql(command, path);
}

void TOracleScript::countCommand()
{
    ++commandsRun_;
    if (progress_)
        progress_(commandsRun_, failedCommands_);
}

// Work sent ahead is written when its outcome comes, as runSql would have written it.
bool TOracleScript::sendAhead(const ScriptCommand& command, const std::string& path)
{
    // What WHENEVER SQLERROR does on a failure, and a command bound to the script's variables, are for the
    // command at hand alone, not for one among others in flight.
    if (AutoCommit || command.kind != ScriptCommand::Kind::Sql || command.kept || loggedOff_
        || sqlError_ != ErrorReaction{}
        || (!bindVariables_.empty() && !bindVariables_.namedIn(command.sendText, dialect_).empty()))
        return false;
    const SqlKind kind = sqlKindOf(command.sendText, dialect_);
    if (!pipeline_.accepts(command, kind))
        return false;
    try {
        pipeline_.submit(command, path, kind);
    } catch (const CommandError& error) {
        if (settings_.echo)
            output_.writeEcho(command.echoText);
        session_->endIfConnectionLost(QString::fromUtf8(error.what()));
        reportFailure(command, path, QString::fromUtf8(error.what()));
        countCommand();
    }
    return true;
}

bool TOracleScript::writeOutcome(const CommandPipeline::Sent& sent, const CommandOutcome& outcome)
{
    if (settings_.echo)
        output_.writeEcho(sent.command.echoText);
    for (const QString& message : outcome.serverMessages)
        write(message);
    if (outcome.failed()) {
        session_->endIfConnectionLost(outcome.failure);
        reportFailure(sent.command, sent.path, outcome.failure);
    } else {
        const long long rowCount = changesRows(sent.kind.verb) ? outcome.rowCount : -1;
        if (writesFeedback(settings_, sent.kind.verb, rowCount))
            writeOwn(feedbackText(sent.kind, rowCount));
    }
    countCommand();
    return !ended();
}

void TOracleScript::runSql(const ScriptCommand& command, const std::string& path)
{
    // Decoding would put replacement characters in place of such bytes: the database would get another text.
    if (const std::optional<std::string> undecodable = undecodableCommandMessage(command)) {
        reportFailure(command, path, QString::fromStdString(*undecodable));
        return;
    }
    if (reportIfLoggedOff(command, path)) {
        reactTo(sqlError_);
        return;
    }
    const SqlKind kind = sqlKindOf(command.sendText, dialect_);
    try {
        if (kind.verb == SqlVerb::Copy) {
            const long long rowCount =
                session_->copy(command.sendText, kind, command.copyData, [this](const QString& row) { write(row); });
            if (AutoCommit)
                session_->commit();
            if (writesFeedback(settings_, kind.verb, rowCount))
                writeOwn(feedbackText(kind, rowCount));
            return;
        }
        QSqlQuery query = executeStatement(command.sendText, kind);
        long long rowCount = -1;
        SqlKind feedbackKind = kind;
        if (query.isSelect()) {
            QueryPrinter printer(
                session_->TrimStringFields, session_->passwordMask(), [this](const QString& line) { writeOwn(line); },
                queryLayoutOf(settings_));
            rowCount = printer.print(query);
            takeNewValues(printer);
            if (!changesRows(kind.verb))
                feedbackKind = SqlKind{SqlVerb::Select, {}, false};
        } else if (changesRows(kind.verb)) {
            // Only DML has a count: QSQLITE keeps the count of the last DML after DDL.
            rowCount = query.numRowsAffected();
        }
        session_->finishCommand(query);
        if (AutoCommit)
            session_->commit();
        rememberStoredObject(command, kind);
        if (writesFeedback(settings_, feedbackKind.verb, rowCount))
            writeOwn(feedbackText(feedbackKind, rowCount));
    } catch (const CommandError& error) {
        session_->endIfConnectionLost(QString::fromUtf8(error.what()));
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(sqlError_);
    }
}

void TOracleScript::runClient(const ScriptCommand& command, const std::string& path, int depth)
{
    using Client = ScriptCommand::ClientKind;
    if (restrictKey_ && command.client != Client::Unrestrict && isShellCommand(command.client)) {
        reportFailure(command, path, QStringLiteral("backslash commands are restricted; only \\unrestrict is allowed"));
        return;
    }
    switch (command.client) {
    case Client::Prompt: write(command.sendText); return;
    case Client::Echo: write(command.sendText); return;
    case Client::Set:
        if (setsDefine(command.sendText))
            setDefine(command, path);
        else
            runSet(command, path);
        return;
    case Client::Whenever: runWhenever(command, path); return;
    case Client::Spool: spool(command, path); return;
    case Client::SqlPlusConnect: connectAgain(command, path); return;
    case Client::Disconnect: disconnect(command, path); return;
    case Client::Execute: executeCall(command, path); return;
    case Client::Show: show(command, path); return;
    case Client::Describe: describe(command, path); return;
    case Client::Variable: declareVariable(command, path); return;
    case Client::Print: printVariables(command, path); return;
    case Client::SetVariable: setVariable(command, path); return;
    case Client::Start:
    case Client::StartRelative:
    case Client::Include:
    case Client::IncludeRelative: runInclude(command, path, depth); return;
    case Client::Restrict: restrict(command, path); return;
    case Client::Unrestrict: unrestrict(command, path); return;
    case Client::Exit: exitRun(command, path); return;
    case Client::Connect: connectTo(command, path); return;
    case Client::Define: define(command, path); return;
    case Client::Undefine: undefine(command, path); return;
    case Client::Accept: accept(command, path); return;
    case Client::Column: column(command); return;
    case Client::RunBuffer: runBuffer(path); return;
    case Client::Host: reportUnsupported(command, path, "a script never starts programs"); return;
    case Client::Unsupported:
        reportFailure(command, path, QString::fromStdString(command.sendText) + QStringLiteral(" is not supported"));
        return;
    case Client::NoEffect:
    case Client::Remark:
    case Client::None: return;
    }
}

// Of psql's variables only ON_ERROR_STOP changes what a script does here: on, a failed command ends the
// run, which then ends with exit status 3.
void TOracleScript::setVariable(const ScriptCommand& command, const std::string& path)
{
    const std::string_view arguments = command.sendText;
    const std::size_t blank = arguments.find(' ');
    const std::string name(arguments.substr(0, blank));
    const std::string value(blank == std::string_view::npos ? std::string_view() : arguments.substr(blank + 1));
    if (name != "ON_ERROR_STOP") {
        reportFailure(
            command, path,
            QStringLiteral("\\set %1 is not supported: only ON_ERROR_STOP is").arg(QString::fromStdString(name)));
        return;
    }
    const std::optional<bool> stop = booleanValue(value);
    if (!stop) {
        reportFailure(command, path,
                      QStringLiteral("unrecognized value \"%1\" for \"ON_ERROR_STOP\": Boolean expected")
                          .arg(QString::fromStdString(value)));
        return;
    }
    stopOnError_ = *stop;
}

// As in psql: from \restrict on, no client command runs but \unrestrict with the same key, so that data
// of a dump cannot smuggle one in.
void TOracleScript::restrict(const ScriptCommand& command, const std::string& path)
{
    if (command.sendText.empty()) {
        reportFailure(command, path, QStringLiteral("\\restrict: missing required argument"));
        return;
    }
    restrictKey_ = command.sendText;
}

void TOracleScript::unrestrict(const ScriptCommand& command, const std::string& path)
{
    if (!restrictKey_) {
        reportFailure(command, path, QStringLiteral("\\unrestrict: not currently in restricted mode"));
        return;
    }
    if (command.sendText != *restrictKey_) {
        reportFailure(command, path, QStringLiteral("\\unrestrict: wrong key"));
        return;
    }
    restrictKey_.reset();
}

void TOracleScript::runInclude(const ScriptCommand& command, const std::string& path, int depth)
{
    const std::string file = includedPath(command, path);
    if (depth + 1 > maximumIncludeDepth) {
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
        reactTo(osError_);
        return;
    }
    // As SQL*Plus does, the words after the file are the variables 1, 2, ... from now on.
    if (command.client == ScriptCommand::ClientKind::Start
        || command.client == ScriptCommand::ClientKind::StartRelative) {
        const std::vector<std::string> words = sqlPlusWords(command.sendText);
        for (std::size_t i = 1; i < words.size(); ++i)
            variables_.define(std::to_string(i), words[i]);
    }
    const auto nextLine = [&reader] {
        try {
            return reader->nextLine();
        } catch (const std::runtime_error& error) {
            throw IncludeReadError(error.what());
        }
    };
    try {
        runLines(nextLine, file, depth + 1);
    } catch (const IncludeReadError& error) {
        pipeline_.drain();
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(osError_);
    }
}

// psql's \connect to another database of the same server, as the same user; the work not committed on
// the one before is left to its logoff. A script that cannot reach the database stops there, as in psql.
void TOracleScript::connectTo(const ScriptCommand& command, const std::string& path)
{
    const std::string& name = command.sendText;
    if (name.empty() || name.find(' ') != std::string::npos || name == "-") {
        reportFailure(command, path, QStringLiteral("\\connect with anything but a database name is not supported"));
        return;
    }
    try {
        session_->logOnToDatabase(QString::fromStdString(name));
        defineLogonVariables();
    } catch (const std::runtime_error& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
        stopped_ = true;
    }
}

// EXIT commits unless it says to roll back, as in SQL*Plus; psql's own quit leaves the open work to the
// logoff.
void TOracleScript::exitRun(const ScriptCommand& command, const std::string& path)
{
    std::variant<ExitAction, std::string> parsed = parseExit(command.sendText);
    if (const std::string* wrong = std::get_if<std::string>(&parsed)) {
        reportFailure(command, path, QString::fromStdString(*wrong));
        return;
    }
    ExitAction action = std::get<ExitAction>(parsed);
    if (dialect_ == Dialect::Psql && !transactionEndOf(lastWord(command.sendText)))
        action.end = TransactionEnd::None;
    try {
        endTransaction(action.end);
    } catch (const CommandError& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
    exitStatus_ = exitStatusOf(action);
    stopped_ = true;
}

void TOracleScript::reportUnsupported(const ScriptCommand& command, const std::string& path, const char* reason)
{
    std::string word = sqltext::upperCase(firstArgument(command.echoText));
    if (command.client == ScriptCommand::ClientKind::Host)
        word = "HOST";
    QString message = QString::fromStdString(word) + QStringLiteral(" is not supported");
    if (reason)
        message += QStringLiteral(": ") + QString::fromUtf8(reason);
    reportFailure(command, path, message);
}

void TOracleScript::reportFailure(const ScriptCommand& command, const std::string& path, const QString& message)
{
    ++failedCommands_;
    output_.writeFailure(
        path.empty()
            ? QStringLiteral("ERROR at line %1:").arg(command.firstLine)
            : QStringLiteral("ERROR at line %1 of %2:").arg(command.firstLine).arg(QString::fromStdString(path)),
        message);
    if (stopOnError_)
        stopped_ = true;
}

}  // namespace zeltorav::oracle
