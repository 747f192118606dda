/*
 * Splits the argument of psql's \copy into what a client needs to carry it out: a COPY statement
 * over STDIN or STDOUT for the server, and the file or the script itself as the other end of the
 * data. The lexer finds the FROM or TO that divides the argument; the target after it is read by
 * hand, and the rest goes into the statement as options. Failures come back as text in refusal,
 * which has to be checked before the other fields are used.
 */
#include "oracle/language/PsqlCopy.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

namespace zeltorav::oracle {
namespace {

// psql sends the table or the query in its own spacing: each word, each parenthesis and each quoted name or
// string after a blank.
std::string tokensSpaced(std::string_view text)
{
    std::string spaced;
    std::size_t at = 0;
    while (at < text.size()) {
        if (sqltext::isBlank(text[at])) {
            ++at;
            continue;
        }
        spaced.push_back(' ');
        const char first = text[at];
        if (first == '(' || first == ')') {
            spaced.push_back(text[at++]);
        } else if (first == '\'' || first == '"') {
            spaced.push_back(text[at++]);
            while (at < text.size()) {
                const char c = text[at++];
                spaced.push_back(c);
                // A quote ends the literal only when no second one follows. Doubled quotes are
                // copied as a pair, so 'it''s' stays one token with no blank put inside it.
                if (c == first && (at >= text.size() || text[at] != first))
                    break;
                if (c == first)
                    spaced.push_back(text[at++]);
            }
        } else {
            // Commas do not end a word: t(a,b) becomes " t ( a,b )".
            while (at < text.size() && !sqltext::isBlank(text[at])
                   && std::string_view("()'\"").find(text[at]) == std::string_view::npos)
                spaced.push_back(text[at++]);
        }
    }
    return spaced;
}

}  // namespace

PsqlCopy psqlCopyOf(std::string_view argument)
{
    PsqlCopy copy;
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(argument);
    int depth = 0;
    std::size_t keywordEnd = std::string_view::npos;
    std::string_view before;
    while (const auto token = lexer.next()) {
        if (token->kind == SqlTokenKind::OpenParenthesis)
            ++depth;
        else if (token->kind == SqlTokenKind::CloseParenthesis)
            --depth;
        const std::string_view word = argument.substr(token->begin, token->end - token->begin);
        // Only a keyword outside parentheses divides the argument: in (SELECT a FROM t) TO 'f' the
        // inner FROM is at depth 1 and is passed over, so TO is found.
        if (depth == 0 && token->kind == SqlTokenKind::Word && sqltext::equalsOneOf(word, {"FROM", "TO"})) {
            copy.direction = sqltext::equalsWord(word, "FROM") ? PsqlCopy::Direction::From : PsqlCopy::Direction::To;
            before = sqltext::trim(argument.substr(0, token->begin));
            keywordEnd = token->end;
            break;
        }
    }
    if (keywordEnd == std::string_view::npos || before.empty()) {
        copy.refusal = "\\copy: parse error at end of line";
        return copy;
    }
    std::string_view rest = sqltext::trimLeft(argument.substr(keywordEnd));
    std::string target;
    bool quoted = false;
    std::size_t at = 0;
    if (rest.starts_with('\'')) {
        quoted = true;
        for (at = 1; at < rest.size(); ++at) {
            if (rest[at] == '\'') {
                if (at + 1 < rest.size() && rest[at + 1] == '\'') {
                    target.push_back('\'');
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            target.push_back(rest[at]);
        }
    } else {
        while (at < rest.size() && !sqltext::isBlank(rest[at]))
            target.push_back(rest[at++]);
    }
    const std::string_view options = sqltext::trim(rest.substr(at));
    if (target.empty()) {
        copy.refusal = "\\copy: parse error at end of line";
        return copy;
    }
    const bool from = copy.direction == PsqlCopy::Direction::From;
    // Quotes make these words plain file names: 'stdin' in quotes names a file, while a bare stdin
    // means the script.
    if (!quoted && sqltext::equalsOneOf(target, {"STDIN", "STDOUT"}))
        copy.source = PsqlCopy::Source::Script;
    else if (!quoted && sqltext::equalsOneOf(target, {"PSTDIN", "PSTDOUT"}))
        copy.refusal =
            "\\copy with " + target + " is not supported: a script's own input and output are its lines and its log";
    else if (!quoted && sqltext::equalsWord(target, "PROGRAM"))
        copy.refusal = "\\copy with a program is not supported: a script never starts programs";
    copy.file = std::move(target);
    // With t from 'a.csv' csv this gives COPY, two blanks, then t FROM STDIN csv. The second blank
    // is the one tokensSpaced puts before each token. The file name stays out of the statement.
    copy.sql = "COPY " + tokensSpaced(before) + (from ? " FROM STDIN" : " TO STDOUT");
    if (!options.empty())
        copy.sql += ' ' + std::string(options);
    return copy;
}

}  // namespace zeltorav::oracle
