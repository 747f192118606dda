#include "oracle/language/SqlPlusCommand.h"

#include "common/AsciiCase.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"

#include <array>

namespace zeltorav::oracle {
namespace {

using Client = ScriptCommand::ClientKind;
using sqltext::isBlank;
using sqltext::trim;
using sqltext::trimLeft;
using sqltext::trimRight;
using sqltext::upperCase;

struct CommandWord {
    std::string_view word;
    std::size_t shortest;  // the fewest letters SQL*Plus takes for it
    Client kind;
};

// Report layout and terminal pauses change nothing a script leaves behind, so they are taken and let be;
// what edits the buffer, writes files, starts programs or administers the instance is not supported.
constexpr std::array<CommandWord, 43> commandWords{{
    {"ACCEPT", 3, Client::Accept},
    {"APPEND", 1, Client::Unsupported},
    {"ATTRIBUTE", 4, Client::NoEffect},
    {"BREAK", 3, Client::NoEffect},
    {"BTITLE", 3, Client::NoEffect},
    {"CHANGE", 1, Client::Unsupported},
    {"CLEAR", 2, Client::NoEffect},
    {"COLUMN", 3, Client::Column},
    {"COMPUTE", 4, Client::NoEffect},
    {"CONNECT", 4, Client::SqlPlusConnect},
    {"COPY", 4, Client::Unsupported},
    {"DEFINE", 3, Client::Define},
    {"DEL", 3, Client::Unsupported},
    {"DESCRIBE", 4, Client::Describe},
    {"DISCONNECT", 4, Client::Disconnect},
    {"EDIT", 2, Client::Unsupported},
    {"EXECUTE", 4, Client::Execute},
    {"GET", 3, Client::Unsupported},
    {"HELP", 4, Client::Unsupported},
    {"HOST", 2, Client::Host},
    {"INPUT", 1, Client::Unsupported},
    {"LIST", 1, Client::Unsupported},
    {"PASSWORD", 5, Client::Unsupported},
    {"PAUSE", 3, Client::NoEffect},
    {"PRINT", 3, Client::Print},
    {"RECOVER", 7, Client::Unsupported},
    {"REPFOOTER", 4, Client::NoEffect},
    {"REPHEADER", 4, Client::NoEffect},
    {"RUN", 1, Client::RunBuffer},
    {"SAVE", 3, Client::Unsupported},
    {"SHOW", 3, Client::Show},
    {"SHUTDOWN", 8, Client::Unsupported},
    {"SPOOL", 3, Client::Spool},
    {"STARTUP", 7, Client::Unsupported},
    {"STORE", 5, Client::Unsupported},
    {"TIMING", 4, Client::NoEffect},
    {"TTITLE", 3, Client::NoEffect},
    {"UNDEFINE", 5, Client::Undefine},
    {"VARIABLE", 3, Client::Variable},
    {"WHENEVER", 8, Client::Whenever},
    {"XQUERY", 6, Client::Unsupported},
    {"ARCHIVE", 7, Client::Unsupported},  // only as ARCHIVE LOG
    {"QUIT", 4, Client::Exit},            // clientCommandOf's; listed so that no shorter word takes it
}};

std::string_view firstWord(std::string_view text)
{
    text = trimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ';')
        ++end;
    return text.substr(0, end);
}

const CommandWord* commandWordOf(const std::string& word)
{
    for (const CommandWord& command : commandWords) {
        // Most lines start with a word of SQL: the first letter turns nearly all of them away.
        if (command.word.front() == word.front() && abbreviatesKeyword(word, command.word, command.shortest))
            return &command;
    }
    return nullptr;
}

// Where the dialect's SQL starts with the same word, the line is SQL.
bool isSql(const CommandWord& command, const std::string& word, std::string_view rest, Dialect dialect)
{
    if (command.word == "COPY") {
        const std::string next = upperCase(firstWord(rest));
        return dialect == Dialect::Psql || (next != "FROM" && next != "TO");
    }
    if (command.word == "ARCHIVE")
        return !sqltext::equalsWord(firstWord(rest), "LOG");
    if (dialect != Dialect::Psql)
        return false;
    // PostgreSQL has no setting named ERRORS, so SHOW ERRORS is SQL*Plus's there too.
    if (command.word == "SHOW" && upperCase(firstWord(rest)).starts_with("ERR"))
        return false;
    // EXEC is no word of PostgreSQL's either: it fails there as the server's, not as a PL/SQL call.
    return command.word == "EXECUTE" || (command.word == "SHOW" && word == command.word);
}

}  // namespace

std::optional<ScriptCommand> sqlPlusCommandOf(std::string_view line, Dialect dialect)
{
    const std::string_view text = trimLeft(line);
    // A '$' may open a dollar quote on PostgreSQL.
    if (text.starts_with('!') || (text.starts_with('$') && dialect != Dialect::Psql))
        return clientCommandAt(line, Client::Host, "HOST");

    std::size_t wordLength = 0;
    while (wordLength < text.size() && isAsciiLetter(text[wordLength]))
        ++wordLength;
    const std::string_view rest = text.substr(wordLength);
    if (wordLength == 0 || (!rest.empty() && !isBlank(rest.front()) && rest.front() != ';'))
        return std::nullopt;
    const std::string word = upperCase(text.substr(0, wordLength));
    const CommandWord* command = commandWordOf(word);
    if (!command || command->kind == Client::Exit || isSql(*command, word, rest, dialect))
        return std::nullopt;
    switch (command->kind) {
    case Client::Unsupported:
    case Client::Host:
        return clientCommandAt(line, command->kind,
                               command->word == "ARCHIVE" ? "ARCHIVE LOG" : std::string(command->word));
    default: break;
    }
    std::string_view argument = trim(rest);
    // As SQL*Plus allows, a ';' may end the command; a DEFINE's text keeps it.
    if (argument.ends_with(';') && command->kind != Client::Define)
        argument = trimRight(argument.substr(0, argument.size() - 1));
    return clientCommandAt(line, command->kind, std::string(argument));
}

}  // namespace zeltorav::oracle
