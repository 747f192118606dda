#include "tests/support/NameSafety.h"

#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"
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
    while (const auto token = lexer.next())
        tokens.push_back({token->kind, std::string(text.substr(token->begin, token->end - token->begin))});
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
        const bool closed = end + 1 < tokens.size()
                            && (tokens[end + 1].kind == SqlTokenKind::CloseParenthesis || isText(tokens[end + 1], ","));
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
        if (g.kind != w.kind)
            return where + "is of another kind: " + g.text + " instead of " + w.text;
        if (!holdsHarmlessWord(w.text)) {
            if (g.text != w.text)
                return where + "changed: " + g.text + " instead of " + w.text;
            continue;
        }
        if (g.kind == SqlTokenKind::Literal && w.text.front() == '$'
            && oracle::dialectOf(reading) == oracle::Dialect::Psql) {
            // A dollar-quoted body is code again, read when it runs.
            const std::size_t tagLength = w.text.find('$', 1) + 1;
            if (g.text.compare(0, tagLength, w.text, 0, tagLength) != 0 || g.text.size() < 2 * tagLength)
                return where + "ends its dollar quote elsewhere: " + g.text;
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

// What a variable the block does not define holds: whatever the script may have defined it to before; no
// part of a harmless word.
constexpr std::string_view definedElsewhere = "_9_";

// The lines as SQL*Plus reads them, its variables replaced line by line: those the lines DEFINE by their
// values, every other as if the script had defined it before; with the SET DEFINE of the lines in force.
std::vector<std::string> substitutedLines(const std::vector<std::string>& lines, oracle::Dialect dialect)
{
    oracle::ScriptSplitter splitter(dialect);
    oracle::DefineSetting setting;
    std::map<std::string, std::string> defined;
    std::vector<std::string> read;
    std::vector<oracle::ScriptCommand> commands;
    const oracle::VariableValue valueOf = [&](const std::string& name, bool) {
        const auto found = defined.find(name);
        return std::optional<std::string>(found == defined.end() ? std::string(definedElsewhere) : found->second);
    };
    for (const std::string& line : lines) {
        read.push_back(setting.on ? oracle::substituted(line, setting.prefix, valueOf) : line);
        splitter.addLine(read.back(), commands);
        for (const oracle::ScriptCommand& command : commands) {
            using Client = oracle::ScriptCommand::ClientKind;
            if (command.client == Client::Set) {
                if (const auto changed = oracle::defineSettingOf(command.sendText))
                    setting = *changed;
            } else if (command.client == Client::Define) {
                const auto define = oracle::defineArgumentsOf(command.sendText);
                if (define && define->value)
                    defined[oracle::sqltext::upperCase(define->name)] = *define->value;
            }
        }
        commands.clear();
    }
    return read;
}

std::vector<oracle::ScriptCommand> commandsOf(const std::vector<std::string>& lines, oracle::Dialect dialect,
                                              bool blankLinesKept)
{
    oracle::ScriptSplitter splitter(dialect);
    splitter.setBlankLinesKept(blankLinesKept);
    std::vector<oracle::ScriptCommand> commands;
    for (const std::string& line : lines)
        splitter.addLine(line, commands);
    splitter.finish(commands);
    return commands;
}

// The runner reads a client command's line itself: its argument must be the one the template meant.
std::string compareCommands(const std::vector<std::string>& written, const std::vector<std::string>& harmless,
                            oracle::Dialect dialect, bool blankLinesKept, const NameParts& parts)
{
    const auto got = commandsOf(written, dialect, blankLinesKept);
    const auto want = commandsOf(harmless, dialect, blankLinesKept);
    if (got.size() != want.size())
        return "the runner cuts " + std::to_string(got.size()) + " commands instead of " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].kind != want[i].kind || got[i].client != want[i].client || got[i].firstLine != want[i].firstLine)
            return "the runner's command " + std::to_string(i + 1) + " changed: " + got[i].echoText;
        // The runner trims a client command's argument, so an empty part at its end leaves a blank behind.
        const bool client = got[i].kind == oracle::ScriptCommand::Kind::Client;
        const std::string meant = withNameParts(want[i].sendText, parts);
        if (client && oracle::sqltext::trim(got[i].sendText) != oracle::sqltext::trim(meant))
            return "the runner's client command " + std::to_string(i + 1) + " has the argument " + got[i].sendText;
    }
    return {};
}

// SQL does not read what the runner takes for client commands.
std::vector<std::string> withoutClientCommands(std::vector<std::string> lines,
                                               const std::vector<oracle::ScriptCommand>& commands)
{
    for (const oracle::ScriptCommand& command : commands) {
        if (command.kind != oracle::ScriptCommand::Kind::Client)
            continue;
        const auto count = std::size_t(std::count(command.echoText.begin(), command.echoText.end(), '\n')) + 1;
        for (std::size_t k = 0; k < count; ++k)
            lines[std::size_t(command.firstLine - 1) + k].clear();
    }
    return lines;
}

}  // namespace

std::string nameSafetyViolation(const TemplateBlock& block, std::string_view entryName)
{
    // The build run leaves such names out before any template sees them.
    if (std::any_of(entryName.begin(), entryName.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }))
        return {};
    // The harmless words must mark the placeholders alone.
    if (std::any_of(block.begin(), block.end(), [](const std::string& line) { return holdsHarmlessWord(line); }))
        return {};
    const BlockTemplate expander(block);
    const std::optional<std::string> written = expansionOf(expander, splitName(entryName));
    const std::optional<std::string> harmless =
        expansionOf(expander, NameParts{harmlessWords[0], harmlessWords[1], harmlessWords[2]});
    if (!written || !harmless)
        return {};
    // Twice, as for two entries: the block must leave the script as it found it.
    const std::vector<std::string> writtenLines = linesOf(*written + *written);
    const std::vector<std::string> harmlessLines = linesOf(*harmless + *harmless);
    const NameParts parts = splitName(entryName);
    for (const SqlReading reading : oracle::everySqlReading) {
        const oracle::Dialect dialect = oracle::dialectOf(reading);
        // The runner replaces SQL*Plus's variables before it reads a line.
        const std::vector<std::string> written = substitutedLines(writtenLines, dialect);
        const std::vector<std::string> harmless = substitutedLines(harmlessLines, dialect);
        // The block's own variables must not make harmless words of its text.
        if (harmlessWordsIn(harmless) != harmlessWordsIn(harmlessLines))
            continue;
        // SQL*Plus's script may SET SQLBLANKLINES either way.
        for (const bool blankLinesKept : {false, true}) {
            if (blankLinesKept && dialect != oracle::Dialect::SqlPlus)
                continue;
            std::string violation = compareCommands(written, harmless, dialect, blankLinesKept, parts);
            if (violation.empty()) {
                const auto commands = commandsOf(harmless, dialect, blankLinesKept);
                violation = compareTokens(joinedWithLineFeeds(withoutClientCommands(written, commands)),
                                          joinedWithLineFeeds(withoutClientCommands(harmless, commands)), reading,
                                          parts);
            }
            if (!violation.empty())
                return violation + (blankLinesKept ? " (SQLBLANKLINES ON)" : "");
        }
    }
    return {};
}

}  // namespace zeltorav::testsupport
