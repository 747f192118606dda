#include "oracle/language/ClientCommand.h"

#include "common/AsciiCase.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/SqlText.h"

#include <span>

namespace zeltorav::oracle {
namespace {

using sqltext::isBlank;
using sqltext::trim;
using sqltext::trimLeft;
using sqltext::trimRight;

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text += words[i];
    }
    return text;
}

std::string argumentOf(const ClientCommandRow& row, std::string_view word, std::string_view rest)
{
    switch (row.arguments) {
    case Arguments::None: return {};
    case Arguments::Text: return std::string(trim(rest));
    case Arguments::TextBeforeSemicolon: {
        rest = trim(rest);
        if (rest.ends_with(';'))
            rest = trimRight(rest.substr(0, rest.size() - 1));
        return std::string(rest);
    }
    case Arguments::Name: return std::string(row.shownName());
    case Arguments::WordAsWritten: return std::string(word);
    case Arguments::FirstWord: return firstArgumentWord(rest, row.quoting);
    case Arguments::Words: return joined(argumentWords(rest, row.quoting));
    }
    return {};
}

std::optional<ScriptCommand> commandOf(const ClientCommandRow& row, std::string_view line, std::string_view word,
                                       std::string_view rest, Dialect dialect)
{
    if ((row.dialects & dialectBit(dialect)) == 0 || (row.isSql && row.isSql(word, rest, dialect)))
        return std::nullopt;
    return clientCommandAt(line, row.kind, argumentOf(row, word, rest));
}

// The word is in upper case already, as the rows are: SQL*Plus's abbreviation rule without a copy per row, since
// every line that starts a command is looked up.
bool spells(const ClientCommandRow& row, std::string_view upperWord)
{
    const std::size_t shortest = row.shortest == 0 ? row.word.size() : row.shortest;
    return (upperWord.size() >= shortest && upperWord.size() <= row.word.size() && row.word.starts_with(upperWord))
           || upperWord == row.alias;
}

std::optional<ScriptCommand> shellCommandIn(std::span<const ClientCommandRow> rows, std::string_view line,
                                            std::string_view text)
{
    const ClientCommandRow* prefix = nullptr;
    for (const ClientCommandRow& row : rows) {
        if (row.form == Form::Prefix && text.starts_with(row.word))
            prefix = &row;
    }
    if (!prefix)
        return std::nullopt;
    std::size_t wordEnd = 1;
    while (wordEnd < text.size() && !isBlank(text[wordEnd]))
        ++wordEnd;
    const std::string_view word = text.substr(0, wordEnd);
    const std::string_view rest = text.substr(wordEnd);
    for (const ClientCommandRow& row : rows) {
        if (row.form == Form::Word && (word == row.word || word == row.alias))
            return clientCommandAt(line, row.kind, argumentOf(row, word, rest));
    }
    return clientCommandAt(line, prefix->kind, argumentOf(*prefix, word, rest));
}

}  // namespace

std::optional<ScriptCommand> clientCommandOf(std::string_view line, Dialect dialect)
{
    const std::string_view text = trimLeft(line);
    for (const ClientCommandRow& row : sqlPlusCommands) {
        if (row.form == Form::Prefix && text.starts_with(row.word))
            return commandOf(row, line, row.word, text.substr(row.word.size()), dialect);
    }
    std::size_t wordLength = 0;
    while (wordLength < text.size() && isAsciiLetter(text[wordLength]))
        ++wordLength;
    const std::string_view rest = text.substr(wordLength);
    if (wordLength == 0 || (!rest.empty() && !isBlank(rest.front()) && rest.front() != ';'))
        return std::nullopt;
    const std::string word = sqltext::upperCase(text.substr(0, wordLength));
    for (const ClientCommandRow& row : sqlPlusCommands) {
        if (row.form == Form::Word && spells(row, word))
            return commandOf(row, line, word, rest, dialect);
    }
    return std::nullopt;
}

std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen)
{
    if (statementOpen)
        return std::nullopt;
    switch (dialect) {
    case Dialect::Sqlite: return shellCommandIn(sqliteShellCommands, line, line);
    // psql's may stand anywhere on a line: the splitter reads them itself (oracle/language/PsqlLine.h).
    case Dialect::Psql:
    case Dialect::SqlPlus: break;
    }
    return std::nullopt;
}

}  // namespace zeltorav::oracle
