/*
 * Recognizes the sqlite3 shell's own lines in a script and turns them into client commands; for
 * psql and SQL*Plus, shellCommandOf returns nothing. A dot line is split into its word and its
 * arguments, with quotes taken off, and .read becomes an Include of its first argument.
 * isShellCommand sorts command kinds separately and shares no state with the rest.
 */
#include "oracle/language/ShellCommand.h"

#include "oracle/language/SqlText.h"

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using Client = ScriptCommand::ClientKind;
using sqltext::isBlank;

// A quoted argument's text: '' stands for '.
std::size_t readQuoted(std::string_view text, std::size_t at, std::string& argument)
{
    const char quote = text[at++];
    while (at < text.size()) {
        const char c = text[at++];
        if (c == quote) {
            if (at < text.size() && text[at] == quote) {
                argument.push_back(quote);
                ++at;
                continue;
            }
            return at;
        }
        argument.push_back(c);
    }
    return at;
}

// The arguments after a command word, split at blanks, '...' and "..." taken apart.
std::vector<std::string> argumentsOf(std::string_view text)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at == text.size())
            return arguments;
        // Quotes may open in the middle of an argument and join with what surrounds them: a'b c'd
        // gives "ab cd". A bare '' gives an empty argument, which still counts as one.
        std::string argument;
        while (at < text.size() && !isBlank(text[at])) {
            const char c = text[at];
            if (c == '\'' || c == '"')
                at = readQuoted(text, at, argument);
            else {
                argument.push_back(c);
                ++at;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

ScriptCommand sqliteCommand(std::string_view line)
{
    // Starts behind the dot, so the line must not be empty; a lone "." is its own word.
    std::size_t wordEnd = 1;
    while (wordEnd < line.size() && !isBlank(line[wordEnd]))
        ++wordEnd;
    const std::string word(line.substr(0, wordEnd));
    const std::vector<std::string> arguments = argumentsOf(line.substr(wordEnd));
    // The word has to match exactly, letter case included. A .read without arguments gets an empty
    // name, and further arguments are dropped.
    if (word == ".read")
        return clientCommandAt(line, Client::Include, arguments.empty() ? std::string() : arguments.front());
    return clientCommandAt(line, Client::Unsupported, word);
}

}  // namespace

std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen)
{
    // Inside an open statement, a line such as ".5 + x" is SQL and no dot command.
    if (statementOpen)
        return std::nullopt;
    switch (dialect) {
    case Dialect::Sqlite:
        // The dot must be the line's first character; after leading blanks the line is not taken
        // as a command.
        if (line.starts_with('.'))
            return sqliteCommand(line);
        if (line.starts_with('#'))
            return clientCommandAt(line, Client::Remark, {});
        return std::nullopt;
    case Dialect::Psql:
    case Dialect::SqlPlus: break;
    }
    return std::nullopt;
}

bool isShellCommand(ScriptCommand::ClientKind kind)
{
    using Client = ScriptCommand::ClientKind;
    // There is no default, so a compiler that checks switches over enums can point out a new kind
    // that has no place here yet. Remark counts as no shell command, although '#' lines yield it
    // above.
    switch (kind) {
    case Client::Include:
    case Client::IncludeRelative:
    case Client::Restrict:
    case Client::Unrestrict:
    case Client::Psql:
    case Client::Unsupported: return true;
    case Client::None:
    case Client::Remark:
    case Client::Prompt:
    case Client::Set:
    case Client::Start:
    case Client::StartRelative:
    case Client::Exit:
    case Client::Define:
    case Client::Undefine:
    case Client::Accept:
    case Client::Column:
    case Client::RunBuffer:
    case Client::Host:
    case Client::NoEffect:
    case Client::Whenever:
    case Client::Spool:
    case Client::SqlPlusConnect:
    case Client::Disconnect:
    case Client::Execute:
    case Client::Show:
    case Client::Describe:
    case Client::Variable:
    case Client::Print: break;
    }
    return false;
}

}  // namespace zeltorav::oracle
