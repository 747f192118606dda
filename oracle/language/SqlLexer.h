#pragma once

#include "oracle/language/LexicalForms.h"
#include "oracle/language/ScriptDialect.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

enum class SqlTokenKind { Word, Semicolon, OpenParenthesis, CloseParenthesis, Literal, Other };

// Offsets into the text given to SqlLexer::startText.
struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Finds the tokens of SQL text outside comments, in the quoting rules of one dialect. Literals, quoted
// identifiers and block comments may go on over several texts (lines): the state carries over from one
// startText to the next. A literal is reported once, where it starts.
class SqlLexer {
public:
    // backslashStrings: plain '...' strings take backslash escapes, as PostgreSQL reads them with
    // standard_conforming_strings off.
    explicit SqlLexer(Dialect dialect, bool backslashStrings = false);

    void setBackslashStrings(bool backslashStrings);

    void startText(std::string_view text);
    std::optional<SqlToken> next();

    // True while a literal, quoted identifier or block comment is still open at the current position.
    bool insideLiteralOrComment() const { return state_ != State::Code; }

private:
    enum class State { Code, Open };

    void continueOpenConstruct();
    void continueClosingText();
    void continueQQuoted();
    void continueDollarQuoted();
    // Where the word or number that goes on at position at ends.
    std::size_t endOfWord(std::size_t at) const;
    // Opens the form that starts at the position after the word prefix, if one does; a literal's token.
    std::optional<SqlToken> openForm(std::size_t begin, std::string_view prefix);

    Dialect dialect_;
    const Lexicon* lexicon_;
    const unsigned char* characterClasses_;  // the reading's classes of each byte
    State state_ = State::Code;
    const LexicalForm* open_ = nullptr;  // the form an Open state is in
    char closing_ = 0;                   // the delimiter before ' of a q-quote
    int depth_ = 0;                      // of nested block comments
    std::string dollarTag_;              // "$tag$" that ends a dollar-quoted literal
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace zeltorav::oracle
