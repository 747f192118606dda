#include "oracle/language/CopyCommand.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <optional>
#include <string>

namespace zeltorav::oracle {

CopyStream copyStreamOf(std::string_view sendText)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(sendText);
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

}  // namespace zeltorav::oracle
