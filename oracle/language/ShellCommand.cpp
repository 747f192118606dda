#include "oracle/language/ShellCommand.h"

#include "oracle/language/SqlText.h"

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using Client = ScriptCommand::ClientKind;
using sqltext::isBlank;

// A quoted argument's text: '' stands for ', and in psql's single quotes \n, \t and \\ for what C
// means by them.
std::size_t readQuoted(std::string_view text, std::size_t at, std::string& argument, bool backslashes)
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
        if (backslashes && c == '\\' && at < text.size()) {
            const char escaped = text[at++];
            argument.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
            continue;
        }
        argument.push_back(c);
    }
    return at;
}

// The arguments after a command word, split at blanks; psql takes '...' apart, the sqlite3 shell
// '...' and "...".
std::vector<std::string> argumentsOf(std::string_view text, Dialect dialect)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at == text.size())
            return arguments;
        std::string argument;
        while (at < text.size() && !isBlank(text[at])) {
            const char c = text[at];
            if (c == '\'' || (c == '"' && dialect == Dialect::Sqlite))
                at = readQuoted(text, at, argument, dialect == Dialect::Psql);
            else {
                argument.push_back(c);
                ++at;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::string joined(const std::vector<std::string>& words, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from)
            text.push_back(' ');
        text += words[i];
    }
    return text;
}

ScriptCommand psqlCommand(std::string_view line, std::string_view text)
{
    std::size_t wordEnd = 1;
    while (wordEnd < text.size() && !isBlank(text[wordEnd]))
        ++wordEnd;
    const std::string word(text.substr(0, wordEnd));
    const std::vector<std::string> arguments = argumentsOf(text.substr(wordEnd), Dialect::Psql);
    const std::string first = arguments.empty() ? std::string() : arguments.front();
    if (word == "\\i" || word == "\\include")
        return clientCommandAt(line, Client::Include, first);
    if (word == "\\ir" || word == "\\include_relative")
        return clientCommandAt(line, Client::IncludeRelative, first);
    if (word == "\\echo" || word == "\\qecho")
        return clientCommandAt(line, Client::Echo, joined(arguments, 0));
    if (word == "\\set")
        return clientCommandAt(line, Client::SetVariable, joined(arguments, 0));
    if (word == "\\restrict")
        return clientCommandAt(line, Client::Restrict, first);
    if (word == "\\unrestrict")
        return clientCommandAt(line, Client::Unrestrict, first);
    if (word == "\\c" || word == "\\connect")
        return clientCommandAt(line, Client::Connect, joined(arguments, 0));
    return clientCommandAt(line, Client::Unsupported, word);
}

ScriptCommand sqliteCommand(std::string_view line)
{
    std::size_t wordEnd = 1;
    while (wordEnd < line.size() && !isBlank(line[wordEnd]))
        ++wordEnd;
    const std::string word(line.substr(0, wordEnd));
    const std::vector<std::string> arguments = argumentsOf(line.substr(wordEnd), Dialect::Sqlite);
    if (word == ".read")
        return clientCommandAt(line, Client::Include, arguments.empty() ? std::string() : arguments.front());
    return clientCommandAt(line, Client::Unsupported, word);
}

}  // namespace

std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen)
{
    if (statementOpen)
        return std::nullopt;
    switch (dialect) {
    case Dialect::Psql: {
        const std::string_view text = sqltext::trimLeft(line);
        if (text.starts_with('\\'))
            return psqlCommand(line, text);
        return std::nullopt;
    }
    case Dialect::Sqlite:
        if (line.starts_with('.'))
            return sqliteCommand(line);
        if (line.starts_with('#'))
            return clientCommandAt(line, Client::Remark, {});
        return std::nullopt;
    case Dialect::SqlPlus: break;
    }
    return std::nullopt;
}

bool isShellCommand(ScriptCommand::ClientKind kind)
{
    using Client = ScriptCommand::ClientKind;
    switch (kind) {
    case Client::Include:
    case Client::IncludeRelative:
    case Client::Echo:
    case Client::SetVariable:
    case Client::Restrict:
    case Client::Unrestrict:
    case Client::Connect:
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
