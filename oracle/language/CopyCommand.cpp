/*
 * Tells from a statement's tokens, read in the psql dialect, whether a COPY streams data from or
 * to the client, and in which format incoming data is written. One function judges a single
 * statement, and a second cuts a longer text at its semicolons and puts each piece through the
 * first. The format reader also asks the first, then looks only at the options after STDIN. Each
 * step lexes the text afresh, so nothing is shared between calls.
 */
#include "oracle/language/CopyCommand.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <optional>
#include <string>
#include <vector>

namespace zeltorav::oracle {

CopyStream copyStreamOf(std::string_view sendText)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(sendText);
    // A token that is no word becomes an empty string, which matches no keyword: in COPY t FROM
    // 'a.csv' the file name ends the search with None.
    const auto wordOf = [&](const SqlToken& token) {
        return token.kind == SqlTokenKind::Word
                   ? sqltext::upperCase(sendText.substr(token.begin, token.end - token.begin))
                   : std::string();
    };
    std::optional<SqlToken> token = lexer.next();
    if (!token || wordOf(*token) != "COPY")
        return CopyStream::None;
    // The query of COPY (SELECT ...) TO STDOUT may hold FROM and TO of its own, inside its parentheses.
    int depth = 0;
    std::string previous;
    while ((token = lexer.next())) {
        if (token->kind == SqlTokenKind::OpenParenthesis)
            ++depth;
        else if (token->kind == SqlTokenKind::CloseParenthesis)
            --depth;
        // A closing parenthesis that brings the depth back to 0 goes on below and clears previous,
        // so in COPY t (a, b) FROM STDIN the column list is passed over and FROM is met next.
        if (depth != 0)
            continue;
        const std::string word = wordOf(*token);
        if (previous == "FROM")
            return word == "STDIN" ? CopyStream::FromClient : CopyStream::None;
        if (previous == "TO")
            return word == "STDOUT" ? CopyStream::ToClient : CopyStream::None;
        previous = word;
    }
    return CopyStream::None;
}

// Data from the client outranks data to it: COPY a TO STDOUT; COPY b FROM STDIN gives FromClient.
// The text after the last semicolon is judged too.
CopyStream clientCopyOf(std::string_view text)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(text);
    std::size_t begin = 0;
    CopyStream found = CopyStream::None;
    while (true) {
        const std::optional<SqlToken> token = lexer.next();
        const std::size_t end = token ? token->begin : text.size();
        if (!token || token->kind == SqlTokenKind::Semicolon) {
            const CopyStream stream = copyStreamOf(text.substr(begin, end - begin));
            if (stream == CopyStream::FromClient)
                return stream;
            if (stream == CopyStream::ToClient)
                found = stream;
            if (!token)
                return found;
            begin = token->end;
        }
    }
}

namespace {

// A word or a quoted word in upper case, and the sign of any other token.
std::vector<std::string> tokensAfterStdin(std::string_view sendText)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(sendText);
    std::vector<std::string> tokens;
    bool afterStdin = false;
    std::string previous;
    while (const std::optional<SqlToken> token = lexer.next()) {
        std::string text = sqltext::upperCase(sendText.substr(token->begin, token->end - token->begin));
        if (afterStdin) {
            // Without its quotes 'csv' compares equal to csv; the length check keeps a lone quote
            // from counting as both ends.
            if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
                text = text.substr(1, text.size() - 2);
            tokens.push_back(std::move(text));
        } else {
            afterStdin = previous == "FROM" && text == "STDIN";
            previous = std::move(text);
        }
    }
    return tokens;
}

bool isBooleanWord(std::string_view word)
{
    return sqltext::equalsOneOf(word, {"TRUE", "FALSE", "ON", "OFF", "1", "0"});
}

// FORMAT text|csv and HEADER [boolean], in ( ... ) separated by commas.
std::optional<CopyDataFormat> formatOfOptionList(const std::vector<std::string>& tokens, std::size_t at)
{
    CopyDataFormat format = CopyDataFormat::Text;
    while (at < tokens.size() && tokens[at] != ")") {
        if (tokens[at] == "FORMAT" && at + 1 < tokens.size() && (tokens[at + 1] == "CSV" || tokens[at + 1] == "TEXT")) {
            format = tokens[at + 1] == "CSV" ? CopyDataFormat::Csv : CopyDataFormat::Text;
            at += 2;
        } else if (tokens[at] == "HEADER") {
            at += at + 1 < tokens.size() && isBooleanWord(tokens[at + 1]) ? 2 : 1;
        } else {
            return std::nullopt;
        }
        if (at < tokens.size() && tokens[at] == ",")
            ++at;
    }
    // The closing parenthesis must be the last token, so an unclosed list or anything after it
    // gives nothing. For WITH (FORMAT csv, HEADER true) there are 8 tokens, at stops at 7, and the
    // result is Csv.
    if (at + 1 != tokens.size())
        return std::nullopt;
    return format;
}

}  // namespace

std::optional<CopyDataFormat> copyDataFormatOf(std::string_view sendText)
{
    if (copyStreamOf(sendText) != CopyStream::FromClient)
        return std::nullopt;
    const std::vector<std::string> tokens = tokensAfterStdin(sendText);
    std::size_t at = 0;
    if (at < tokens.size() && tokens[at] == "WITH")
        ++at;
    if (at < tokens.size() && tokens[at] == "(")
        return formatOfOptionList(tokens, at + 1);
    // The older form: the words CSV and HEADER.
    CopyDataFormat format = CopyDataFormat::Text;
    // With no options left the loop does not run and the format is Text.
    for (; at < tokens.size(); ++at) {
        if (tokens[at] == "CSV")
            format = CopyDataFormat::Csv;
        else if (tokens[at] != "HEADER")
            return std::nullopt;
    }
    return format;
}

}  // namespace zeltorav::oracle
