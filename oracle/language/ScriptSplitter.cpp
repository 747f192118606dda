#include "oracle/language/ScriptSplitter.h"

#include "common/TextFile.h"
#include "oracle/language/ClientCommand.h"
#include "oracle/language/CopyCommand.h"
#include "oracle/language/PsqlLine.h"
#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/StatementRules.h"

namespace zeltorav::oracle {

namespace {

using sqltext::trim;
using sqltext::trimRight;

// A SQL*Plus command line that ends in " -" goes on on the next line.
bool continuesOnNextLine(std::string_view line)
{
    const std::string_view text = trimRight(line);
    return text.size() >= 2 && text.back() == '-' && sqltext::isBlank(text[text.size() - 2]);
}

std::string withoutContinuation(std::string_view line)
{
    std::string text(trimRight(line));
    text.back() = ' ';
    return text;
}

// Nothing but blanks and whole comments.
bool endsLine(std::string_view rest)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(rest);
    return !lexer.next() && !lexer.insideLiteralOrComment();
}

}  // namespace

ScriptSplitter::ScriptSplitter(Dialect dialect)
    : dialect_(dialect), lexer_(std::make_unique<SqlLexer>(dialect)), rules_(makeStatementRules(dialect))
{
}

// Defined here because the header only declares SqlLexer and StatementRules, and unique_ptr needs
// their full types to destroy them.
ScriptSplitter::~ScriptSplitter() = default;

void ScriptSplitter::setBackslashStrings(bool backslashStrings)
{
    backslashStrings_ = backslashStrings;
    lexer_->setBackslashStrings(backslashStrings);
}
void ScriptSplitter::setBlankLinesKept(bool kept)
{
    blankLinesKept_ = kept;
}

// SQL*Plus ends a SQL statement at a blank line (SQLBLANKLINES OFF, its default); a PL/SQL block keeps them.
bool ScriptSplitter::blankLineEnds() const
{
    return dialect_ == Dialect::SqlPlus && !blankLinesKept_ && hasContent_ && !rules_->isPlSqlBlock();
}

void ScriptSplitter::setVariables(const PsqlVariables* variables)
{
    variables_ = variables;
}

void ScriptSplitter::streamCopyData(bool stream)
{
    streamCopyData_ = stream;
}

void ScriptSplitter::readEveryBranch(bool every)
{
    everyBranch_ = every;
}

void ScriptSplitter::passLine()
{
    ++lineNumber_;
}
ScriptSplitter::ScriptSplitter(ScriptSplitter&&) noexcept = default;
ScriptSplitter& ScriptSplitter::operator=(ScriptSplitter&&) noexcept = default;

void ScriptSplitter::addLine(std::string_view line, std::vector<ScriptCommand>& completed)
{
    ++lineNumber_;
    if (lineNumber_ == 1)
        line = withoutByteOrderMark(line);
    if (takeCopyData(line, completed))
        return;
    if (continuedLine_) {
        continueClientCommand(line, completed);
        return;
    }
    if (dialect_ == Dialect::Psql) {
        addPsqlLine(line, completed);
        return;
    }
    addSqlPart(line, completed);
}

// A line, or psql's line up to its backslash commands.
void ScriptSplitter::addSqlPart(std::string_view line, std::vector<ScriptCommand>& completed)
{
    if (!lexer_->insideLiteralOrComment()) {
        if (auto shell = shellCommandOf(line, dialect_, hasContent_)) {
            shell->firstLine = lineNumber_;
            completed.push_back(std::move(*shell));
            return;
        }
        const std::string_view trimmed = trim(line);
        if (trimmed == "/") {
            if (hasContent_)
                completed.push_back(takeWholeCommand());
            else if (dialect_ == Dialect::SqlPlus)
                completed.push_back(runBufferCommand(line));
            // psql and the sqlite3 shell have no buffer: after a command that ';' has ended nothing is left.
            return;
        }
        if ((trimmed == "." && dialect_ == Dialect::SqlPlus) || (trimmed.empty() && blankLineEnds())) {
            if (hasContent_) {
                completed.push_back(takeWholeCommand());
                completed.back().kept = true;
            }
            startNextCommand();
            return;
        }
        if (!hasContent_) {
            if (trimmed.empty())
                return;
            if (auto client = clientCommandOf(line, dialect_)) {
                client->firstLine = lineNumber_;
                if (client->client != ScriptCommand::ClientKind::Remark && continuesOnNextLine(line)) {
                    continuedLine_ = withoutContinuation(line);
                    continuedEcho_ = std::string(line);
                    continuedCommand_ = std::move(*client);
                    return;
                }
                completed.push_back(std::move(*client));
                return;
            }
        }
    }
    scanLine(line, completed);
}

// SQL*Plus reads the hyphen and the line end together as one blank.
void ScriptSplitter::continueClientCommand(std::string_view line, std::vector<ScriptCommand>& completed)
{
    continuedEcho_.push_back('\n');
    continuedEcho_.append(line);
    if (continuesOnNextLine(line)) {
        continuedLine_->append(withoutContinuation(line));
        return;
    }
    continuedLine_->append(line);
    endContinuedCommand(completed);
}

// The first line decided what command it is: the words joined to it are only its arguments.
void ScriptSplitter::endContinuedCommand(std::vector<ScriptCommand>& completed)
{
    std::optional<ScriptCommand> joined = clientCommandOf(*continuedLine_, dialect_);
    ScriptCommand command = std::move(*continuedCommand_);
    if (joined && joined->client == command.client)
        command.sendText = std::move(joined->sendText);
    command.echoText = std::string(trimRight(continuedEcho_));
    continuedLine_.reset();
    continuedCommand_.reset();
    completed.push_back(std::move(command));
}

ScriptCommand ScriptSplitter::runBufferCommand(std::string_view line) const
{
    ScriptCommand command = clientCommandAt(line, ScriptCommand::ClientKind::RunBuffer, std::string());
    command.firstLine = lineNumber_;
    return command;
}

void ScriptSplitter::scanLine(std::string_view line, std::vector<ScriptCommand>& completed)
{
    std::size_t segmentStart = 0;  // where the open command's part of this line begins
    std::size_t endedCommand = completed.size();
    std::size_t endedAt = 0;
    lexer_->startText(line);
    while (const auto token = lexer_->next()) {
        // psql's \; puts a ';' in the statement without ending it.
        const bool escaped = dialect_ == Dialect::Psql && token->begin > 0 && line[token->begin - 1] == '\\';
        if (token->kind == SqlTokenKind::Semicolon && !escaped) {
            if (!hasContent_) {
                // An empty statement: the comment lines before it go with it, not with the next command.
                pendingLines_.clear();
                segmentStart = token->end;
                continue;
            }
            if (rules_->semicolonEnds()) {
                const std::string_view throughSemicolon = line.substr(segmentStart, token->end - segmentStart);
                completed.push_back(
                    takeStatement(throughSemicolon, pendingLines_.size() + token->begin - segmentStart));
                const ScriptCommand& ended = completed.back();
                if (endsLine(line.substr(token->end))
                    && (ended.psql.together ? clientCopyOf(ended.sendText) : copyStreamOf(ended.sendText))
                           == CopyStream::FromClient) {
                    if (streamCopyData_) {
                        completed.back().copyDataFollow = true;
                        pendingLines_.clear();
                        return;
                    }
                    // Its data start on the next line, as psql reads them; the command waits for them. Where
                    // the database has no such COPY, it fails with its data, which are never read as SQL.
                    copyInput_ = std::move(completed.back());
                    completed.pop_back();
                    pendingLines_.clear();
                    return;
                }
                endedCommand = completed.size() - 1;
                endedAt = token->end;
                segmentStart = token->end;
                while (segmentStart < line.size() && sqltext::isBlank(line[segmentStart]))
                    ++segmentStart;
                continue;
            }
        }
        if (!hasContent_) {
            hasContent_ = true;
            contentStart_ = pendingLines_.size() + token->begin - segmentStart;
            contentLine_ = lineNumber_;
        }
        rules_->token(token->kind, line.substr(token->begin, token->end - token->begin));
    }

    const std::string_view rest = line.substr(segmentStart);
    if (!hasContent_) {
        // Only blanks and comments follow the last statement ended on this line: they belong to its text,
        // unless a comment stays open past the line end: that comment leads the next command.
        if (endedCommand < completed.size() && !lexer_->insideLiteralOrComment()) {
            std::string& echo = completed[endedCommand].echoText;
            echo.append(line.substr(endedAt));
            echo.resize(trimRight(echo).size());
        }
        if (!lexer_->insideLiteralOrComment()) {
            pendingLines_.clear();
            return;
        }
    }
    pendingLines_.append(rest);
    pendingLines_.push_back('\n');
}

ScriptCommand ScriptSplitter::takeStatement(std::string_view linePart, std::size_t sendEnd)
{
    std::string text = std::move(pendingLines_);
    text.append(linePart);
    ScriptCommand command;
    command.kind = rules_->isPlSqlBlock() ? ScriptCommand::Kind::PlSql : ScriptCommand::Kind::Sql;
    const std::string_view send = std::string_view(text).substr(contentStart_, sendEnd - contentStart_);
    // SQLite keeps a schema's text as it was sent, up to the ';': its shell sends what the script has there.
    command.sendText = std::string(dialect_ == Dialect::Sqlite ? send : trimRight(send));
    if (dialect_ == Dialect::Psql && command.sendText.find('\\') != std::string::npos) {
        std::string sent = withPsqlEscapes(command.sendText, backslashStrings_);
        command.psql.together = sent != command.sendText && command.sendText.find("\\;") != std::string::npos;
        command.sendText = std::move(sent);
    }
    text.resize(trimRight(text).size());
    command.echoText = std::move(text);
    command.firstLine = contentLine_;
    startNextCommand();
    return command;
}

ScriptCommand ScriptSplitter::takeWholeCommand()
{
    const std::size_t length = pendingLines_.size();
    return takeStatement({}, length);
}

void ScriptSplitter::startNextCommand()
{
    // The lexer is left alone: its position must survive, as more statements may follow on the
    // same line.
    pendingLines_.clear();
    hasContent_ = false;
    contentStart_ = 0;
    contentLine_ = 0;
    rules_->reset();
}

bool ScriptSplitter::takeCopyData(std::string_view line, std::vector<ScriptCommand>& completed)
{
    if (!copyInput_)
        return false;
    // Only this exact line ends the data; with blanks around it, it would be data itself.
    if (line == "\\.") {
        completed.push_back(std::move(*copyInput_));
        copyInput_.reset();
        return true;
    }
    copyInput_->copyData.append(line);
    copyInput_->copyData.push_back('\n');
    return true;
}

void ScriptSplitter::finish(std::vector<ScriptCommand>& completed)
{
    if (continuedLine_)
        endContinuedCommand(completed);
    if (dialect_ == Dialect::Psql)
        endPsqlFile(completed);
    if (copyInput_) {
        completed.push_back(std::move(*copyInput_));
        copyInput_.reset();
    }
    if (hasContent_) {
        // The last line has no line end in what the sqlite3 shell sends.
        if (dialect_ == Dialect::Sqlite && pendingLines_.ends_with('\n'))
            pendingLines_.pop_back();
        completed.push_back(takeWholeCommand());
    }
    startNextCommand();
    lexer_ = std::make_unique<SqlLexer>(dialect_);
}

ScriptCommand clientCommandAt(std::string_view line, ScriptCommand::ClientKind kind, std::string argument)
{
    ScriptCommand command;
    command.kind = ScriptCommand::Kind::Client;
    command.client = kind;
    command.echoText = std::string(trimRight(line));
    command.sendText = std::move(argument);
    return command;
}

std::vector<std::string> splitScriptLines(std::string_view fileText)
{
    return splitLines(withoutByteOrderMark(fileText));
}

}  // namespace zeltorav::oracle
