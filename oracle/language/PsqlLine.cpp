/*
 * Cuts a line into SQL text and backslash commands, replacing variables in both. readPsqlLine
 * copies the line into sql up to the first backslash command and hands back the rest untouched,
 * from which readBackslashCommand takes one command at a time, its consumed telling where the next
 * one starts. withPsqlEscapes belongs to a later step: readPsqlLine leaves \; and \: as written,
 * and they lose their backslash only when the statement is complete.
 */
#include "oracle/language/PsqlLine.h"

#include "oracle/language/SqlText.h"

#include <array>

namespace zeltorav::oracle {
namespace {

using sqltext::isBlank;

// Commands whose argument is the rest of the line, as psql reads them.
constexpr std::array<std::string_view, 10> wholeLineCommands{"\\copy", "\\!",  "\\sf", "\\sf+", "\\sv",
                                                             "\\sv+",  "\\ef", "\\ev", "\\h",   "\\help"};

bool isEscapedSqlCharacter(std::string_view text, std::size_t at)
{
    return at + 1 < text.size() && text[at] == '\\' && (text[at + 1] == ';' || text[at + 1] == ':');
}

// psql's escapes in '...' of a backslash command: C's letters, octal and hexadecimal bytes.
std::size_t readEscape(std::string_view text, std::size_t at, std::string& out)
{
    const char c = text[at];
    switch (c) {
    case 'n': out.push_back('\n'); return at + 1;
    case 't': out.push_back('\t'); return at + 1;
    case 'b': out.push_back('\b'); return at + 1;
    case 'r': out.push_back('\r'); return at + 1;
    case 'f': out.push_back('\f'); return at + 1;
    default: break;
    }
    const auto digitValue = [](char d, int base) {
        if (d >= '0' && d <= '9' && d - '0' < base)
            return d - '0';
        if (base == 16 && d >= 'a' && d <= 'f')
            return d - 'a' + 10;
        if (base == 16 && d >= 'A' && d <= 'F')
            return d - 'A' + 10;
        return -1;
    };
    // Octal is tried by the first digit itself, hexadecimal by the letter x; with any other
    // character the backslash just drops away.
    const int base = c == 'x' ? 16 : digitValue(c, 8) >= 0 ? 8 : 0;
    if (base == 0) {
        out.push_back(c);
        return at + 1;
    }
    // The x is no digit, so hexadecimal starts after it and takes up to two digits; octal takes up
    // to three, c included. Both \x41 and \101 give 65, an 'A'.
    std::size_t next = base == 16 ? at + 1 : at;
    const std::size_t limit = next + (base == 16 ? 2 : 3);
    int value = 0;
    while (next < text.size() && next < limit && digitValue(text[next], base) >= 0)
        value = value * base + digitValue(text[next++], base);
    // An x without a hexadecimal digit after it stands for itself.
    if (base == 16 && next == at + 1) {
        out.push_back(c);
        return at + 1;
    }
    // Three octal digits can exceed a byte: \777 is 511, of which the low byte 255 stays.
    out.push_back(static_cast<char>(value));
    return next;
}

}  // namespace

PsqlLine readPsqlLine(std::string_view line, SqlLexer lexer, const PsqlVariables* variables)
{
    PsqlLine read;
    // The line before this offset is already in sql or replaced there; unchanged text is copied in
    // runs.
    std::size_t copied = 0;
    std::size_t skipUntil = 0;  // the end of a reference replaced, which the lexer's tokens go on through
    lexer.startText(line);
    while (const auto token = lexer.next()) {
        if (token->begin < skipUntil) {
            // The lexer reads the original line, so a token can outlast the reference it began in.
            // With :'it''s' the reference ends at the second quote but the string goes on, and its
            // tail is copied as it stands.
            if (token->end > skipUntil) {
                read.sql.append(line.substr(skipUntil, token->end - skipUntil));
                copied = token->end;
            }
            continue;
        }
        skipUntil = 0;
        const char first = line[token->begin];
        if (first == '\\') {
            if (isEscapedSqlCharacter(line, token->begin)) {
                // The backslash stays in sql, since the splitter's scan looks for it to tell \;
                // from a ';' that ends the statement.
                skipUntil = token->begin + 2;
                read.sql.append(line.substr(copied, skipUntil - copied));
                copied = skipUntil;
                continue;
            }
            read.sql.append(line.substr(copied, token->begin - copied));
            read.backslashes = std::string(line.substr(token->begin));
            return read;
        }
        if (first != ':' || !variables)
            continue;
        // "::" is a cast, never a reference.
        if (token->begin + 1 < line.size() && line[token->begin + 1] == ':') {
            // Without this skip the second colon of x::int would be looked up as a reference to a
            // variable named int. Nothing is copied here, so the cast goes out with the text
            // around it.
            skipUntil = token->begin + 2;
            continue;
        }
        const PsqlVariables::Reference reference = variables->reference(line.substr(token->begin));
        if (!reference.replacement)
            continue;
        read.sql.append(line.substr(copied, token->begin - copied));
        read.sql.append(*reference.replacement);
        // With n set to 42, ":n+1" puts "42" into sql and moves both offsets to 2; "+1" follows
        // after the loop. The value is not searched for further references.
        copied = skipUntil = token->begin + reference.length;
    }
    if (copied < line.size())
        read.sql.append(line.substr(copied));
    return read;
}

std::string withPsqlEscapes(std::string_view sendText, bool backslashStrings)
{
    std::string text;
    std::size_t copied = 0;
    SqlLexer lexer(Dialect::Psql, backslashStrings);
    lexer.startText(sendText);
    while (const auto token = lexer.next()) {
        // Going by tokens leaves a \; inside a literal or comment alone. backslashStrings must be
        // as it was when the statement was read, or literals could end elsewhere.
        if (!isEscapedSqlCharacter(sendText, token->begin))
            continue;
        text.append(sendText.substr(copied, token->begin - copied));
        // Leaves out the backslash alone: "a\;b" becomes "a;b".
        copied = token->begin + 1;
    }
    text.append(sendText.substr(copied));
    return text;
}

PsqlBackslashCommand readBackslashCommand(std::string_view text, const PsqlVariables* variables)
{
    PsqlBackslashCommand command;
    // Takes for granted that text[0] is the backslash.
    std::size_t at = 1;
    while (at < text.size() && !isBlank(text[at]) && text[at] != '\\')
        ++at;
    // A lone second backslash is the separator \\, a command of its own.
    if (at == 1 && at < text.size() && text[at] == '\\')
        ++at;
    command.word = std::string(text.substr(0, at));
    for (const std::string_view word : wholeLineCommands) {
        // These commands swallow the line, later backslashes included, and no variable in it is
        // replaced.
        if (command.word == word) {
            const std::string_view rest = sqltext::trim(text.substr(at));
            if (!rest.empty())
                command.arguments.emplace_back(rest);
            command.text = std::string(sqltext::trimRight(text));
            command.consumed = text.size();
            return command;
        }
    }
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at >= text.size() || text[at] == '\\')
            break;
        std::string argument;
        // Quoted and bare parts that touch form one argument: a'b c'd gives "ab cd".
        while (at < text.size() && !isBlank(text[at]) && text[at] != '\\') {
            const char c = text[at];
            if (c == '\'') {
                ++at;
                // An unclosed quote runs to the end of the text without a refusal.
                while (at < text.size()) {
                    if (text[at] == '\'') {
                        if (at + 1 < text.size() && text[at + 1] == '\'') {
                            argument.push_back('\'');
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (text[at] == '\\' && at + 1 < text.size())
                        at = readEscape(text, at + 1, argument);
                    else
                        argument.push_back(text[at++]);
                }
            } else if (c == '"') {
                const std::size_t closing = text.find('"', at + 1);
                const std::size_t end = closing == std::string_view::npos ? text.size() : closing + 1;
                argument.append(text.substr(at, end - at));
                at = end;
            } else if (c == '`') {
                // Reading goes on after the refusal, so that consumed still covers the whole
                // command.
                command.refusal = "a backquoted command is not run: a script never starts programs";
                const std::size_t closing = text.find('`', at + 1);
                at = closing == std::string_view::npos ? text.size() : closing + 1;
            } else if (c == ':' && variables) {
                const PsqlVariables::Reference reference = variables->reference(text.substr(at));
                if (reference.replacement) {
                    // A value with blanks in it stays within this one argument, as it is not split
                    // again.
                    argument += *reference.replacement;
                    at += reference.length;
                } else {
                    argument.push_back(c);
                    ++at;
                }
            } else {
                argument.push_back(c);
                ++at;
            }
        }
        // An empty '' is still an argument, so later ones keep their positions.
        command.arguments.push_back(std::move(argument));
    }
    command.text = std::string(sqltext::trimRight(text.substr(0, at)));
    // Stops at the next command's backslash: for "\set a 1 \echo" text is "\set a 1" and consumed
    // is 9, the blank included.
    command.consumed = at;
    return command;
}

}  // namespace zeltorav::oracle
