#include "oracle/language/ClientCommand.h"

#include "common/AsciiCase.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlPlusCommand.h"
#include "oracle/language/SqlText.h"

namespace zeltorav::oracle {

namespace {

using sqltext::isBlank;
using sqltext::trim;
using sqltext::trimLeft;
using sqltext::trimRight;
using sqltext::upperCase;

std::string firstWordOf(std::string_view text)
{
    text = trimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ';')
        ++end;
    return upperCase(text.substr(0, end));
}

// Arguments of SQL*Plus's commands may end in ';', as SQL*Plus allows.
std::string argumentOf(std::string_view rest)
{
    rest = trim(rest);
    if (rest.ends_with(';'))
        rest = trimRight(rest.substr(0, rest.size() - 1));
    return std::string(rest);
}

// psql has no SET of its own, so every SET is the server's; SQLite has no SET statement, so SQL*Plus's
// is kept there.
bool isServerSet(std::string_view arguments, Dialect dialect)
{
    switch (dialect) {
    case Dialect::Psql: return true;
    case Dialect::Sqlite: return false;
    case Dialect::SqlPlus: break;
    }
    const std::string setting = firstWordOf(arguments);
    return setting == "TRANSACTION" || setting == "ROLE" || setting == "CONSTRAINT" || setting == "CONSTRAINTS";
}

}  // namespace

std::optional<ScriptCommand> clientCommandOf(std::string_view line, Dialect dialect)
{
    using Client = ScriptCommand::ClientKind;
    const std::string_view text = trimLeft(line);
    if (text.starts_with("@@"))
        return clientCommandAt(line, Client::StartRelative, argumentOf(text.substr(2)));
    if (text.starts_with("@"))
        return clientCommandAt(line, Client::Start, argumentOf(text.substr(1)));

    std::size_t wordLength = 0;
    while (wordLength < text.size() && isAsciiLetter(text[wordLength]))
        ++wordLength;
    const std::string_view rest = text.substr(wordLength);
    if (wordLength == 0 || (!rest.empty() && !isBlank(rest.front()) && rest.front() != ';'))
        return sqlPlusCommandOf(line, dialect);
    const std::string word = upperCase(text.substr(0, wordLength));

    if (abbreviatesKeyword(word, "REMARK", 3))
        return clientCommandAt(line, Client::Remark, std::string(trim(rest)));
    if (abbreviatesKeyword(word, "PROMPT", 3))
        return clientCommandAt(line, Client::Prompt, std::string(trim(rest)));
    if (word == "SET" && !isServerSet(rest, dialect))
        return clientCommandAt(line, Client::Set, argumentOf(rest));
    if (abbreviatesKeyword(word, "START", 3) && !(dialect == Dialect::Psql && firstWordOf(rest) == "TRANSACTION"))
        return clientCommandAt(line, Client::Start, argumentOf(rest));
    if (word == "EXIT" || word == "QUIT")
        return clientCommandAt(line, Client::Exit, argumentOf(rest));
    return sqlPlusCommandOf(line, dialect);
}

}  // namespace zeltorav::oracle
