#include "common/TextFile.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/CopyCommand.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace zeltorav::oracle;
using zeltorav::fuzz::check;
using zeltorav::fuzz::visible;

namespace {

std::string nameOf(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SqlPlus: return "SQL*Plus";
    case Dialect::Psql: return "psql";
    case Dialect::Sqlite: return "SQLite";
    }
    return "?";
}

// The script as the splitter reads it, as one text with "\n" after every line, so that a command's echo
// (its lines joined with "\n") is a piece of it.
class ScriptText {
public:
    explicit ScriptText(std::vector<std::string> lines) : lines_(std::move(lines))
    {
        if (!lines_.empty())
            lines_.front() = std::string(zeltorav::withoutByteOrderMark(lines_.front()));
        for (const auto& line : lines_) {
            starts_.push_back(text_.size());
            text_.append(line).push_back('\n');
        }
    }

    const std::string& text() const { return text_; }
    std::size_t lineOf(std::size_t offset) const
    {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    }
    std::size_t lineStart(std::size_t line) const { return starts_[line]; }
    const std::string& line(std::size_t line) const { return lines_[line]; }
    std::size_t lineCount() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
    std::string text_;
    std::vector<std::size_t> starts_;
};

// Walks the script along the commands in the order they came. Each command's echo must lie after the
// previous one's, and whatever lies between them must hold no token but lone ';', "/" lines and "." lines
// (SQL*Plus): so no text is lost and none is echoed twice.
// The dialect's lexer decides what is a token, which lets comments and blanks go unechoed.
class CoverageWalk {
public:
    CoverageWalk(Dialect dialect, const ScriptText& script) : dialect_(dialect), script_(script), lexer_(dialect) {}

    void command(const ScriptCommand& command, std::size_t linesRead)
    {
        const std::string& echo = command.echoText;
        check(!echo.empty(),
              nameOf(dialect_) + ": a command with an empty echo at line " + std::to_string(command.firstLine));
        for (auto at = script_.text().find(echo, cursor_); at != std::string::npos;
             at = script_.text().find(echo, at + 1)) {
            SqlLexer lexer = lexer_;
            if (accepts(lexer, command, at, linesRead)) {
                lexer_ = lexer;
                cursor_ = at + echo.size();
                skipCopyData(command);
                return;
            }
        }
        check(false, nameOf(dialect_) + ": the command " + visible(echo) + " (line " + std::to_string(command.firstLine)
                         + ", send " + visible(command.sendText) + ") does not follow the text before it in "
                         + visible(script_.text().substr(cursor_)));
    }

    void end()
    {
        check(onlySkippedText(lexer_, cursor_, script_.text().size()),
              nameOf(dialect_) + ": text after the last command is lost: " + visible(script_.text().substr(cursor_)));
    }

private:
    // A COPY ... FROM STDIN that ends its line is followed by its data lines and, unless the script ends
    // first, the "\." line, none of them echoed.
    void skipCopyData(const ScriptCommand& command)
    {
        if (command.kind != ScriptCommand::Kind::Sql || copyStreamOf(command.sendText) != CopyStream::FromClient)
            return;
        // Only a ';' ends a COPY that takes data lines, not the script's end or a "/" line, and nothing but
        // blanks and comments may follow it on its line, not even another ';'.
        const std::size_t sent = command.echoText.find(command.sendText);
        const std::size_t semicolon =
            sent == std::string::npos ? sent : command.echoText.find(';', sent + command.sendText.size());
        if (semicolon == std::string::npos) {
            check(command.copyData.empty(), "a COPY that no ';' ended took data lines " + visible(command.copyData));
            return;
        }
        const std::size_t afterSemicolon = cursor_ - command.echoText.size() + semicolon + 1;
        const std::size_t copyLine = script_.lineOf(afterSemicolon - 1);
        const std::size_t lineEnd = script_.lineStart(copyLine) + script_.line(copyLine).size();
        SqlLexer rest(dialect_);
        rest.startText(std::string_view(script_.text()).substr(afterSemicolon, lineEnd - afterSemicolon));
        const bool followed = rest.next().has_value();
        if (followed || rest.insideLiteralOrComment()) {
            check(command.copyData.empty(), "a COPY followed on its line took data lines " + visible(command.copyData));
            return;
        }
        std::size_t next = copyLine + 1;
        std::string data;
        while (data.size() < command.copyData.size() && next < script_.lineCount())
            data += script_.line(next++) + '\n';
        check(data == command.copyData, "the COPY at line " + std::to_string(command.firstLine) + " took "
                                            + visible(command.copyData) + " instead of the lines after it "
                                            + visible(data));
        if (next < script_.lineCount()) {
            check(script_.line(next) == "\\.",
                  "COPY data end before a line that is no \\. line: " + visible(script_.line(next)));
            ++next;
        }
        cursor_ = next < script_.lineCount() ? script_.lineStart(next) : script_.text().size();
    }

    bool accepts(SqlLexer& lexer, const ScriptCommand& command, std::size_t at, std::size_t linesRead) const
    {
        const std::string& echo = command.echoText;
        if (!atCommandBounds(at, echo) || !onlySkippedText(lexer, cursor_, at) || lexer.insideLiteralOrComment())
            return false;
        const std::size_t startLine = script_.lineOf(at);
        if (script_.lineOf(at + echo.size() - 1) >= linesRead)
            return false;
        if (command.kind == ScriptCommand::Kind::Client) {
            // A shell command's argument is what the shell makes of its words: quotes taken off, escapes read,
            // blanks between words made one. A SQL*Plus command continued by " -" over lines has them joined;
            // one that fails carries its full name.
            const std::string_view word = sqltext::trimLeft(echo);
            const bool shellCommand = word.starts_with('\\') || word.starts_with('.');
            const bool named = clientCommandRow(command.client)->arguments == Arguments::Name;
            const std::size_t endLine = script_.lineOf(at + echo.size() - 1);
            const std::size_t linesEnd = script_.lineStart(endLine) + script_.line(endLine).size();
            const bool continued = endLine > startLine;
            return at == script_.lineStart(startLine)
                   && echo == sqltext::trimRight(std::string_view(script_.text()).substr(at, linesEnd - at))
                   && command.firstLine == static_cast<int>(startLine) + 1
                   && (shellCommand || continued || named || echo.find(command.sendText) != std::string::npos);
        }
        // The statement's tokens, as offsets into its echo.
        std::vector<SqlToken> tokens;
        for (std::size_t lineBegin = 0; lineBegin <= echo.size();) {
            const std::size_t lineEnd = std::min(echo.find('\n', lineBegin), echo.size());
            lexer.startText(std::string_view(echo).substr(lineBegin, lineEnd - lineBegin));
            while (auto token = lexer.next())
                tokens.push_back({token->kind, token->begin + lineBegin, token->end + lineBegin});
            lineBegin = lineEnd + 1;
        }
        if (tokens.empty() || tokens.front().kind == SqlTokenKind::Semicolon)
            return false;
        const std::size_t contentAt = tokens.front().begin;
        const auto contentLine =
            startLine + static_cast<std::size_t>(std::count(echo.begin(), echo.begin() + contentAt, '\n'));
        if (command.firstLine != static_cast<int>(contentLine) + 1)
            return false;
        // What is sent runs from the first token; after it come at most the semicolons that ended it. The
        // blanks before the end are sent on SQLite, as its shell sends them, and are no part of the echo.
        const std::string_view sent = sqltext::trimRight(command.sendText);
        if (sent.empty() || echo.compare(contentAt, sent.size(), sent) != 0)
            return false;
        const std::size_t sendEnd = contentAt + sent.size();
        return std::all_of(tokens.begin(), tokens.end(), [&](const SqlToken& token) {
            return token.begin < sendEnd
                   || (token.kind == SqlTokenKind::Semicolon && command.kind == ScriptCommand::Kind::Sql);
        });
    }

    // A command's text starts at a line start, after blanks or after a ';', and ends at a line end, before
    // blanks or with its ';': never inside a word or comment marker such as the "/" of "/**/".
    bool atCommandBounds(std::size_t at, const std::string& echo) const
    {
        const std::string& text = script_.text();
        const std::size_t end = at + echo.size();
        return (at == 0 || sqltext::isBlank(text[at - 1]) || text[at - 1] == ';')
               && (end == text.size() || sqltext::isBlank(text[end]) || echo.back() == ';');
    }

    // Lexes [from, to) of the script line by line, carrying the lexer's state on.
    bool onlySkippedText(SqlLexer& lexer, std::size_t from, std::size_t to) const
    {
        std::size_t unechoedTokens = 0;
        for (std::size_t at = from; at < to;) {
            const std::size_t line = script_.lineOf(at);
            const std::size_t lineEnd = script_.lineStart(line) + script_.line(line).size();
            const std::size_t pieceEnd = std::min(lineEnd, to);
            const std::string_view piece = std::string_view(script_.text()).substr(at, pieceEnd - at);
            const bool wholeLine = at == script_.lineStart(line) && pieceEnd == lineEnd;
            const std::string_view trimmed = sqltext::trim(piece);
            if (wholeLine && !lexer.insideLiteralOrComment() && trimmed == "/") {
                // ends a command; nothing of its own to echo
            } else if (wholeLine && !lexer.insideLiteralOrComment() && trimmed == "." && dialect_ == Dialect::SqlPlus) {
                // ends a command without running it
            } else {
                lexer.startText(piece);
                while (const auto token = lexer.next()) {
                    if (token->kind != SqlTokenKind::Semicolon)
                        ++unechoedTokens;
                }
            }
            at = pieceEnd < to ? pieceEnd + 1 : pieceEnd;
        }
        return unechoedTokens == 0;
    }

    Dialect dialect_;
    const ScriptText& script_;
    SqlLexer lexer_;
    std::size_t cursor_ = 0;
};

void checkScriptLines(std::string_view text, const std::vector<std::string>& lines)
{
    check(zeltorav::fuzz::joinWithCrLf(lines) == zeltorav::fuzz::withCrLfLineEnds(zeltorav::withoutByteOrderMark(text)),
          "the script's lines do not give back its text " + visible(text));
}

// psql's backslash commands may stand inside a statement's lines, and \; and \: change its text: the walk
// covers the scripts in which the splitter finds none. In the others every command starts on a line of the
// script, and the script's end closes what is left open.
std::vector<ScriptCommand> psqlBackslashSplit(const std::vector<std::string>& lines)
{
    ScriptSplitter splitter(Dialect::Psql);
    std::vector<ScriptCommand> commands;
    for (const std::string& line : lines)
        splitter.addLine(line, commands);
    splitter.finish(commands);
    check(!splitter.readingCopyData(), "psql: COPY data left open after the script's end");
    const bool backslashes = std::any_of(commands.begin(), commands.end(), [](const ScriptCommand& command) {
        return isShellCommand(command.client) || command.echoText.find('\\') != std::string::npos;
    });
    if (!backslashes)
        return {};
    for (const ScriptCommand& command : commands)
        check(command.firstLine >= 1 && command.firstLine <= static_cast<int>(lines.size()),
              "psql: a command at line " + std::to_string(command.firstLine) + " of " + std::to_string(lines.size()));
    return commands;
}

void checkSplit(Dialect dialect, const std::vector<std::string>& lines)
{
    if (dialect == Dialect::Psql && !psqlBackslashSplit(lines).empty())
        return;
    ScriptText script(lines);
    CoverageWalk walk(dialect, script);
    ScriptSplitter splitter(dialect);
    std::vector<ScriptCommand> commands;
    std::size_t walked = 0;
    const auto walkCompleted = [&](std::size_t linesRead) {
        for (; walked < commands.size(); ++walked)
            walk.command(commands[walked], linesRead);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        splitter.addLine(lines[i], commands);
        walkCompleted(i + 1);
    }
    splitter.finish(commands);
    walkCompleted(lines.size());
    walk.end();
}

}  // namespace

// Any bytes as a script file, split by each dialect's rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = splitScriptLines(text);
    checkScriptLines(text, lines);
    for (const Dialect dialect : {Dialect::SqlPlus, Dialect::Psql, Dialect::Sqlite})
        checkSplit(dialect, lines);
    return 0;
}
