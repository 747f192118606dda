#include "tests/support/NameSafety.h"

#include "common/AsciiCase.h"
#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/PsqlLine.h"
#include "oracle/language/PsqlVariables.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlReading.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/Substitution.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zeltorav::testsupport {
namespace {

using oracle::SqlReading;
using oracle::SqlTokenKind;

// Words no template is likely to hold, and that every context accepts but a q-quote closed by one of their
// letters.
constexpr std::array<std::string_view, 3> harmlessWords{"ZzFullZz", "ZzBaseZz", "ZzExtZz"};

struct Token {
    SqlTokenKind kind;
    std::string text;
    // A literal still open at the text's end: the server refuses it whatever it holds.
    bool unterminated = false;
};

std::optional<std::string> expansionOf(const BlockTemplate& block, const NameParts& parts)
{
    std::string out;
    if (!block.expandInto(parts, out))
        return std::nullopt;
    return out;
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    return lines;
}

std::string joinedWithLineFeeds(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    return text;
}

std::vector<Token> tokensOf(std::string_view text, SqlReading reading)
{
    oracle::SqlLexer lexer(oracle::dialectOf(reading), oracle::backslashStringsOf(reading));
    lexer.startText(text);
    std::vector<Token> tokens;
    std::size_t lastEnd = 0;
    while (const auto token = lexer.next()) {
        tokens.push_back({token->kind, std::string(text.substr(token->begin, token->end - token->begin))});
        lastEnd = token->end;
    }
    if (!tokens.empty() && tokens.back().kind == SqlTokenKind::Literal && lexer.insideLiteralOrComment()
        && lastEnd == text.size())
        tokens.back().unterminated = true;
    return tokens;
}

bool isPlainLiteral(const Token& token)
{
    return token.kind == SqlTokenKind::Literal && token.text.size() >= 2 && token.text.front() == '\''
           && token.text.back() == '\'';
}

bool isText(const Token& token, std::string_view text)
{
    return token.text == text;
}

// What a variable the block does not define holds: whatever the script may have defined it to before; no
// part of a harmless word.
constexpr std::string_view definedElsewhere = "_9_";

std::string valueOf(const Token& token, SqlReading reading);

// '...'||'...' standing alone between ( or , and , or ) is one literal of the two values.
std::vector<Token> withConcatenationsJoined(std::vector<Token> tokens, SqlReading reading)
{
    std::vector<Token> joined;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool alone = !joined.empty()
                           && (joined.back().kind == SqlTokenKind::OpenParenthesis || isText(joined.back(), ","));
        if (!alone || !isPlainLiteral(tokens[i])) {
            joined.push_back(tokens[i]);
            continue;
        }
        std::size_t end = i;
        std::string value = valueOf(tokens[i], reading);
        // "||" is one token or two.
        for (;;) {
            std::size_t next = end + 1;
            if (next < tokens.size() && isText(tokens[next], "||"))
                ++next;
            else if (next + 1 < tokens.size() && isText(tokens[next], "|") && isText(tokens[next + 1], "|"))
                next += 2;
            else
                break;
            if (next >= tokens.size() || !isPlainLiteral(tokens[next]))
                break;
            value += valueOf(tokens[next], reading);
            end = next;
        }
        // A variable of the block's own text may have taken the place of what closed it, with its prefix.
        const bool closed = end + 1 < tokens.size()
                            && (tokens[end + 1].kind == SqlTokenKind::CloseParenthesis || isText(tokens[end + 1], ",")
                                || tokens[end + 1].text.find(definedElsewhere) != std::string::npos);
        if (end == i || !closed) {
            joined.push_back(tokens[i]);
            continue;
        }
        std::string text = "'";
        for (const char c : value) {
            text.push_back(c);
            if (c == '\'' || (c == '\\' && oracle::backslashStringsOf(reading)))
                text.push_back(c);
        }
        joined.push_back({SqlTokenKind::Literal, text + "'"});
        i = end;
    }
    return joined;
}

// The text between the quotes, each escape replaced by what it stands for; an escape that stands for
// something other than its own character is kept with a NUL before it, so that it equals no plain text.
std::string unescaped(std::string_view body, char quote, bool doubledQuote, bool backslashes)
{
    std::string value;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (backslashes && c == '\\' && i + 1 < body.size()) {
            const char escaped = body[++i];
            if (escaped != '\\' && escaped != '\'' && escaped != '"')
                value.push_back('\0');
            value.push_back(escaped);
        } else if (doubledQuote && c == quote && i + 1 < body.size() && body[i + 1] == quote) {
            value.push_back(quote);
            ++i;
        } else {
            value.push_back(c);
        }
    }
    return value;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return (a | 0x20) == (b | 0x20);
           });
}

// The value of a literal token as the reading takes it.
std::string valueOf(const Token& token, SqlReading reading)
{
    std::string_view text = token.text;
    if (token.kind != SqlTokenKind::Literal || text.empty())
        return token.text;
    const auto inner = [&](std::size_t open, std::size_t close) {
        return text.size() >= open + close ? text.substr(open, text.size() - open - close) : text.substr(open);
    };
    const bool oracle = reading == SqlReading::Oracle;
    if (oracle && (startsWithIgnoringCase(text, "q'") || startsWithIgnoringCase(text, "nq'")))
        return std::string(inner(text.find('\'') + 2, 2));
    const bool postgres = oracle::dialectOf(reading) == oracle::Dialect::Psql;
    if (postgres && startsWithIgnoringCase(text, "e'"))
        return unescaped(inner(2, 1), '\'', true, true);
    switch (text.front()) {
    case '\'': return unescaped(inner(1, 1), '\'', true, oracle::backslashStringsOf(reading));
    case '"': return unescaped(inner(1, 1), '"', true, false);
    case '`': return unescaped(inner(1, 1), '`', true, false);
    case '[': return std::string(inner(1, 1));
    default: return token.text;
    }
}

// One pass, so that a name holding a harmless word is not replaced again.
std::string withNameParts(std::string_view text, const NameParts& parts)
{
    const std::array<std::string_view, 3> values{parts.fullName, parts.baseName, parts.extension};
    std::string replaced;
    while (!text.empty()) {
        bool found = false;
        for (std::size_t k = 0; k < harmlessWords.size() && !found; ++k) {
            if (text.starts_with(harmlessWords[k])) {
                replaced.append(values[k]);
                text.remove_prefix(harmlessWords[k].size());
                found = true;
            }
        }
        if (!found) {
            replaced.push_back(text.front());
            text.remove_prefix(1);
        }
    }
    return replaced;
}

bool holdsHarmlessWord(std::string_view text)
{
    return std::any_of(harmlessWords.begin(), harmlessWords.end(),
                       [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

std::size_t harmlessWordsIn(const std::vector<std::string>& lines)
{
    std::size_t count = 0;
    for (const std::string& line : lines) {
        for (const std::string_view word : harmlessWords) {
            for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1))
                ++count;
        }
    }
    return count;
}

std::string readingName(SqlReading reading)
{
    switch (reading) {
    case SqlReading::Oracle: return "Oracle";
    case SqlReading::Postgres: return "PostgreSQL";
    case SqlReading::PostgresBackslashStrings: return "PostgreSQL with backslash strings";
    case SqlReading::Sqlite: break;
    }
    return "SQLite";
}

std::string compareTokens(std::string_view written, std::string_view harmless, SqlReading reading,
                          const NameParts& parts)
{
    const std::vector<Token> got = withConcatenationsJoined(tokensOf(written, reading), reading);
    const std::vector<Token> want = withConcatenationsJoined(tokensOf(harmless, reading), reading);
    if (got.size() != want.size())
        return readingName(reading) + " reads " + std::to_string(got.size()) + " tokens instead of "
               + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Token& g = got[i];
        const Token& w = want[i];
        const std::string where = readingName(reading) + ", token " + std::to_string(i + 1) + " ";
        // A name of digits is a number where the harmless word was a word.
        const bool number = w.kind == SqlTokenKind::Word && g.kind == SqlTokenKind::Other && holdsHarmlessWord(w.text)
                            && std::all_of(g.text.begin(), g.text.end(), isAsciiDigit);
        if (g.kind != w.kind && !number)
            return where + "is of another kind: " + g.text + " instead of " + w.text;
        if (g.unterminated != w.unterminated)
            return where + "ends its literal elsewhere: " + g.text;
        if (w.unterminated)
            continue;
        if (!holdsHarmlessWord(w.text)) {
            if (g.text != w.text)
                return where + "changed: " + g.text + " instead of " + w.text;
            continue;
        }
        if (g.kind == SqlTokenKind::Literal && w.text.front() == '$'
            && oracle::dialectOf(reading) == oracle::Dialect::Psql) {
            // A dollar-quoted body is code again, read when it runs.
            const std::size_t tagLength = w.text.find('$', 1) + 1;
            const auto closed = [&](const std::string& t) {
                return t.size() >= 2 * tagLength
                       && t.compare(t.size() - tagLength, tagLength, w.text, 0, tagLength) == 0;
            };
            if (g.text.compare(0, tagLength, w.text, 0, tagLength) != 0 || closed(g.text) != closed(w.text))
                return where + "ends its dollar quote elsewhere: " + g.text;
            // A body its tag never closes fails on the server whatever it holds.
            if (!closed(w.text))
                continue;
            const auto body = [&](const std::string& t) {
                return std::string_view(t).substr(tagLength, t.size() - 2 * tagLength);
            };
            if (std::string inner = compareTokens(body(g.text), body(w.text), reading, parts); !inner.empty())
                return "in the dollar-quoted body of " + where + inner;
            continue;
        }
        const std::string expected = withNameParts(valueOf(w, reading), parts);
        if (valueOf(g, reading) != expected)
            return where + "has the value " + valueOf(g, reading) + " instead of " + expected;
    }
    return {};
}

bool isInclude(oracle::ScriptCommand::ClientKind kind)
{
    using Client = oracle::ScriptCommand::ClientKind;
    return kind == Client::Start || kind == Client::StartRelative || kind == Client::Include
           || kind == Client::IncludeRelative;
}

// The lines as the runner reads them, its variables replaced line by line: those the lines DEFINE by their
// values, every other as if the script had defined it before; with the SET DEFINE of the lines in force.
// Where the prefix comes from what the lines do not tell, the lines say so by unknownPrefix, and the prefix
// is then the one given, if any.
// An include of an entry (on a line that holds a harmless word in harmlessLines) runs the entry's own script.
std::vector<std::string> substitutedLines(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& harmlessLines, oracle::Dialect dialect,
                                          std::optional<char> assumedPrefix, bool& unknownPrefix)
{
    oracle::ScriptSplitter splitter(dialect);
    oracle::DefineSetting setting;
    std::map<std::string, std::string> defined;
    std::vector<std::string> read;
    std::vector<oracle::ScriptCommand> commands;
    // Elsewhere than on SQL*Plus's dialect the runner replaces only what is defined: the logon's variables,
    // the lines' own, and whatever an include may define.
    std::set<std::string> definedWithoutValue{"_USER", "_CONNECT_IDENTIFIER", "_PRIVILEGE", "_DATE"};
    bool anyDefined = dialect == oracle::Dialect::SqlPlus;
    const oracle::VariableValue valueOf = [&](const std::string& name, bool) {
        const auto found = defined.find(name);
        if (found != defined.end())
            return std::optional<std::string>(found->second);
        if (anyDefined || definedWithoutValue.count(name) > 0)
            return std::optional<std::string>(definedElsewhere);
        return std::optional<std::string>();
    };
    const auto prefixUnknown = [&] {
        unknownPrefix = true;
        anyDefined = true;
        if (assumedPrefix)
            setting = {true, *assumedPrefix};
    };
    for (const std::string& line : lines) {
        read.push_back(setting.on ? oracle::substituted(line, setting.prefix, valueOf) : line);
        splitter.addLine(read.back(), commands);
        for (const oracle::ScriptCommand& command : commands) {
            using Client = oracle::ScriptCommand::ClientKind;
            if (command.client == Client::Set && oracle::setsDefine(command.sendText)) {
                // The runner refuses a SET DEFINE it cannot read, but one with a variable's value may set any prefix.
                if (const auto changed = oracle::defineSettingOf(command.sendText))
                    setting = *changed;
                else if (command.sendText.find(definedElsewhere) != std::string::npos)
                    prefixUnknown();
            } else if (command.client == Client::Define) {
                const auto define = oracle::defineArgumentsOf(command.sendText);
                if (define && define->value)
                    defined[oracle::sqltext::upperCase(define->name)] = *define->value;
            } else if (command.client == Client::Accept || command.client == Client::Column) {
                std::string error;
                const auto accept = oracle::acceptArgumentsOf(command.sendText, error);
                const auto newValue = oracle::newValueOf(command.sendText);
                if (command.client == Client::Accept && accept)
                    definedWithoutValue.insert(oracle::sqltext::upperCase(accept->name));
                else if (command.client == Client::Column && newValue)
                    definedWithoutValue.insert(oracle::sqltext::upperCase(newValue->variable));
            } else if (isInclude(command.client)
                       && !holdsHarmlessWord(harmlessLines[std::size_t(command.firstLine - 1)])) {
                // The file may define anything, and set any prefix but where SET is the server's.
                anyDefined = true;
                if (dialect != oracle::Dialect::Psql)
                    prefixUnknown();
            }
        }
        commands.clear();
    }
    return read;
}

// A script cut into commands, with the line (from 0) on which each was completed; the number of lines for
// those the end completed.
struct Split {
    std::vector<oracle::ScriptCommand> commands;
    std::vector<std::size_t> completedAt;
};

Split commandsOf(const std::vector<std::string>& lines, oracle::Dialect dialect, bool blankLinesKept = false)
{
    oracle::ScriptSplitter splitter(dialect);
    splitter.setBlankLinesKept(blankLinesKept);
    Split split;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        splitter.addLine(lines[i], split.commands);
        split.completedAt.resize(split.commands.size(), i);
    }
    splitter.finish(split.commands);
    split.completedAt.resize(split.commands.size(), lines.size());
    return split;
}

// The rows and fields of COPY data, as one text: fields after \x1F, rows after \x1E, a null as \x00N.
std::string copyRows(std::string_view data, bool csv)
{
    std::string rows;
    if (!csv) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            const char c = data[i];
            if (c == '\t' || c == '\n') {
                rows.push_back(c == '\t' ? '\x1F' : '\x1E');
            } else if (c == '\\' && i + 1 < data.size()) {
                const char escaped = data[++i];
                if (escaped == 'N')
                    rows.append(std::string_view("\0N", 2));
                else
                    rows.push_back(escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped);
            } else {
                rows.push_back(c);
            }
        }
        return rows;
    }
    // An unquoted empty field is a null in CSV, which an empty part of a name may make of a whole field as the
    // template wants it: it is not told from an empty text here.
    bool quoted = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (quoted) {
            if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
                rows.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == '\n') {
            rows.push_back(c == ',' ? '\x1F' : '\x1E');
        } else {
            rows.push_back(c);
        }
    }
    return rows;
}

bool isCsv(std::string_view copyCommand)
{
    return oracle::sqltext::upperCase(copyCommand).find("CSV") != std::string::npos;
}

// The runner reads a client command's line itself: its argument must be the one the template meant; and a
// COPY's data must hold the same rows.
std::string compareCommands(const Split& got, const Split& want, const NameParts& parts, oracle::Dialect dialect)
{
    if (got.commands.size() != want.commands.size())
        return "the runner cuts " + std::to_string(got.commands.size()) + " commands instead of "
               + std::to_string(want.commands.size());
    for (std::size_t i = 0; i < got.commands.size(); ++i) {
        const oracle::ScriptCommand& g = got.commands[i];
        const oracle::ScriptCommand& w = want.commands[i];
        if (g.kind != w.kind || g.client != w.client || g.firstLine != w.firstLine
            || got.completedAt[i] != want.completedAt[i])
            return "the runner's command " + std::to_string(i + 1) + " changed: " + g.echoText;
        // The runner trims a client command's argument, so an empty part at its end leaves a blank behind.
        const bool client = g.kind == oracle::ScriptCommand::Kind::Client;
        const std::string meant = withNameParts(w.sendText, parts);
        if (client && oracle::sqltext::trim(g.sendText) != oracle::sqltext::trim(meant))
            return "the runner's client command " + std::to_string(i + 1) + " has the argument " + g.sendText;
        // Elsewhere than on PostgreSQL the COPY fails with its data: they are neither stored nor run.
        const bool csv = isCsv(w.sendText);
        if (dialect == oracle::Dialect::Psql
            && copyRows(g.copyData, csv) != withNameParts(copyRows(w.copyData, csv), parts))
            return "the COPY of command " + std::to_string(i + 1) + " has the data " + g.copyData;
    }
    return {};
}

// The lines SQL does not read: what the runner takes for client commands, and COPY's data with its end line.
std::vector<bool> linesNotSql(const Split& split, const std::vector<std::string>& lines)
{
    std::vector<bool> notSql(lines.size());
    for (std::size_t c = 0; c < split.commands.size(); ++c) {
        const oracle::ScriptCommand& command = split.commands[c];
        const std::size_t completed = split.completedAt[c];
        if (command.kind == oracle::ScriptCommand::Kind::Client) {
            const auto count = std::size_t(std::count(command.echoText.begin(), command.echoText.end(), '\n')) + 1;
            for (std::size_t k = 0; k < count; ++k)
                notSql[std::size_t(command.firstLine - 1) + k] = true;
        } else if ((completed < lines.size() && lines[completed] == "\\.")
                   || (completed == lines.size() && !command.copyData.empty())) {
            const auto data = std::size_t(std::count(command.copyData.begin(), command.copyData.end(), '\n'));
            for (std::size_t k = completed - data; k <= completed && k < lines.size(); ++k)
                notSql[k] = true;
        }
    }
    return notSql;
}

// The lines another client takes for its own commands, where this reading has SQL in code at their start:
// there they must stay SQL that opens nothing and ends no statement, whatever else a name makes of them.
std::string foreignLinesViolation(const std::vector<std::string>& written, const std::vector<std::string>& harmless,
                                  SqlReading reading, std::vector<bool>& notSql)
{
    const oracle::Dialect dialect = oracle::dialectOf(reading);
    std::vector<bool> foreign(harmless.size());
    for (const oracle::Dialect other : {oracle::Dialect::Psql, oracle::Dialect::Sqlite}) {
        if (other == dialect)
            continue;
        const Split split = commandsOf(harmless, other);
        for (const oracle::ScriptCommand& command : split.commands) {
            if (oracle::isShellCommand(command.client))
                foreign[std::size_t(command.firstLine - 1)] = true;
        }
    }
    oracle::SqlLexer lexer(dialect, oracle::backslashStringsOf(reading));
    for (std::size_t i = 0; i < harmless.size(); ++i) {
        const bool inCode = !lexer.insideLiteralOrComment();
        lexer.startText(notSql[i] ? std::string_view() : std::string_view(harmless[i]));
        while (lexer.next()) {
        }
        if (!foreign[i] || notSql[i] || !inCode)
            continue;
        // The line alone: its statement ends and its literals and comments open as they do without the name.
        const auto shape = [&](const std::string& line) {
            oracle::SqlLexer alone(dialect, oracle::backslashStringsOf(reading));
            alone.startText(line);
            std::string ends;
            while (const auto token = alone.next())
                ends.push_back(token->kind == SqlTokenKind::Semicolon ? ';' : ' ');
            ends.erase(std::remove(ends.begin(), ends.end(), ' '), ends.end());
            return ends + (alone.insideLiteralOrComment() ? "open" : "");
        };
        if (shape(written[i]) != shape(harmless[i]))
            return readingName(reading) + " reads the other client's line otherwise: " + written[i];
        notSql[i] = true;
    }
    return {};
}

// SQL does not read those lines.
std::vector<std::string> withoutLines(std::vector<std::string> lines, const std::vector<bool>& notSql)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (notSql[i])
            lines[i].clear();
    }
    return lines;
}

// psql replaces its variables in SQL and in backslash commands' arguments: a placeholder that stands in a
// reference would choose the variable. Each name that a harmless word stands in is taken for a variable the
// script may have set.
std::string psqlReferenceViolation(const std::vector<std::string>& harmless, SqlReading reading)
{
    oracle::PsqlVariables variables;
    for (const std::string& line : harmless) {
        for (const std::string_view word : harmlessWords) {
            for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
                std::size_t begin = at;
                std::size_t end = at + word.size();
                while (begin > 0 && oracle::isPsqlVariableCharacter(line[begin - 1]))
                    --begin;
                while (end < line.size() && oracle::isPsqlVariableCharacter(line[end]))
                    ++end;
                variables.set(line.substr(begin, end - begin), std::string(definedElsewhere));
            }
        }
    }
    // The lines as psql reads them, with the variables or without: only the references may differ.
    const auto readAs = [&](const oracle::PsqlVariables* known) {
        oracle::SqlLexer lexer(oracle::Dialect::Psql, oracle::backslashStringsOf(reading));
        std::vector<std::string> read;
        for (const std::string& line : harmless) {
            const oracle::PsqlLine psqlLine = oracle::readPsqlLine(line, lexer, known);
            std::string text = psqlLine.sql;
            std::string_view rest = psqlLine.backslashes;
            while (!rest.empty()) {
                const oracle::PsqlBackslashCommand command = oracle::readBackslashCommand(rest, known);
                for (const std::string& argument : command.arguments)
                    text += ' ' + argument;
                rest = oracle::sqltext::trimLeft(rest.substr(command.consumed));
            }
            read.push_back(std::move(text));
            lexer.startText(std::string_view(line).substr(0, line.size() - psqlLine.backslashes.size()));
            while (lexer.next()) {
            }
        }
        return read;
    };
    if (harmlessWordsIn(readAs(&variables)) != harmlessWordsIn(readAs(nullptr)))
        return "a placeholder stands in a reference to a psql variable";
    return {};
}

// Every character SET DEFINE may take for the prefix, that a name may hold.
std::string everyPrefix()
{
    std::string prefixes;
    for (int byte = 0x21; byte < 0x100; ++byte) {
        const auto c = static_cast<char>(byte);
        if (byte != 0x7F && !isAsciiAlphanumeric(c) && c != '\'' && c != '"')
            prefixes.push_back(c);
    }
    return prefixes;
}

std::string readingViolation(const std::vector<std::string>& writtenLines,
                             const std::vector<std::string>& harmlessLines, SqlReading reading, const NameParts& parts,
                             std::optional<char> assumedPrefix, bool& unknownPrefix, bool blankLinesKept = false)
{
    const oracle::Dialect dialect = oracle::dialectOf(reading);
    // The runner replaces SQL*Plus's variables before it reads a line.
    const std::vector<std::string> written =
        substitutedLines(writtenLines, harmlessLines, dialect, assumedPrefix, unknownPrefix);
    const std::vector<std::string> harmless =
        substitutedLines(harmlessLines, harmlessLines, dialect, assumedPrefix, unknownPrefix);
    // The block's own variables must not make harmless words of its text.
    if (harmlessWordsIn(harmless) != harmlessWordsIn(harmlessLines))
        return {};
    if (dialect == oracle::Dialect::Psql) {
        if (std::string violation = psqlReferenceViolation(harmless, reading); !violation.empty())
            return violation;
    }
    const Split wanted = commandsOf(harmless, dialect, blankLinesKept);
    std::string violation = compareCommands(commandsOf(written, dialect, blankLinesKept), wanted, parts, dialect);
    if (!violation.empty())
        return violation;
    std::vector<bool> notSql = linesNotSql(wanted, harmless);
    violation = foreignLinesViolation(written, harmless, reading, notSql);
    if (!violation.empty())
        return violation;
    return compareTokens(joinedWithLineFeeds(withoutLines(written, notSql)),
                         joinedWithLineFeeds(withoutLines(harmless, notSql)), reading, parts);
}

}  // namespace

std::string nameSafetyViolation(const TemplateBlock& block, std::string_view entryName, const TemplateBlock& opening)
{
    // The build run leaves such names out before any template sees them.
    if (std::any_of(entryName.begin(), entryName.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }))
        return {};
    // The harmless words must mark the placeholders alone.
    const auto holdsOne = [](const std::string& line) { return holdsHarmlessWord(line); };
    if (std::any_of(block.begin(), block.end(), holdsOne) || std::any_of(opening.begin(), opening.end(), holdsOne))
        return {};
    const BlockTemplate expander(block, "\r\n", opening);
    const std::optional<std::string> written = expansionOf(expander, splitName(entryName));
    const std::optional<std::string> harmless =
        expansionOf(expander, NameParts{harmlessWords[0], harmlessWords[1], harmlessWords[2]});
    if (!written || !harmless)
        return {};
    // Twice, as for two entries: the block must leave the script as it found it.
    std::vector<std::string> writtenLines = opening;
    std::vector<std::string> harmlessLines = opening;
    for (const std::string& line : linesOf(*written + *written))
        writtenLines.push_back(line);
    for (const std::string& line : linesOf(*harmless + *harmless))
        harmlessLines.push_back(line);
    const NameParts parts = splitName(entryName);
    for (const SqlReading reading : oracle::everySqlReading) {
        bool unknownPrefix = false;
        std::string violation = readingViolation(writtenLines, harmlessLines, reading, parts, {}, unknownPrefix);
        if (unknownPrefix) {
            for (const char prefix : everyPrefix()) {
                if (!violation.empty())
                    break;
                violation = readingViolation(writtenLines, harmlessLines, reading, parts, prefix, unknownPrefix);
                if (!violation.empty())
                    violation = "with the prefix " + std::string(1, prefix) + ": " + violation;
            }
        }
        // SQL*Plus's script may SET SQLBLANKLINES ON, after which a blank line no longer ends a statement.
        if (violation.empty() && oracle::dialectOf(reading) == oracle::Dialect::SqlPlus) {
            bool unknown = false;
            violation = readingViolation(writtenLines, harmlessLines, reading, parts, {}, unknown, true);
            if (!violation.empty())
                violation += " (SQLBLANKLINES ON)";
        }
        if (!violation.empty())
            return violation;
    }
    return {};
}

}  // namespace zeltorav::testsupport
