#include "oracle/language/SqlLexer.h"

#include "common/QQuoteDelimiter.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/WordCharacters.h"

#include <algorithm>

namespace zeltorav::oracle {

namespace {

using sqltext::isBlank;

enum CharacterClass : unsigned char {
    blank = 1,
    wordStart = 2,  // letters, '_' and the bytes of UTF-8 sequences, which count as letters in all of these databases
    digit = 4,
    tagCharacter = wordStart | digit,
    wordPart = 8,  // what may follow the start of a word: also digits and '$', and '#' on Oracle
};

struct CharacterClasses {
    unsigned char of[256] = {};

    constexpr explicit CharacterClasses(bool hashInWords)
    {
        for (const char c : {' ', '\t', '\n', '\r', '\f', '\v'})
            of[static_cast<unsigned char>(c)] = blank;
        for (int c = 0; c <= 0xFF; ++c) {
            const char byte = static_cast<char>(c);
            if (continuesWord(byte, hashInWords))
                of[c] = wordPart;
            if (startsWord(byte))
                of[c] |= wordStart;
            if (isAsciiDigit(byte))
                of[c] |= digit;
        }
    }
};

constexpr CharacterClasses oracleClasses(true);
constexpr CharacterClasses otherClasses(false);

inline bool is(char c, unsigned char classes)
{
    return (otherClasses.of[static_cast<unsigned char>(c)] & classes) != 0;
}

bool isDigit(char c)
{
    return is(c, digit);
}

bool isTagCharacter(char c)
{
    return is(c, tagCharacter);
}

}  // namespace

SqlLexer::SqlLexer(Dialect dialect, bool backslashStrings)
    : dialect_(dialect), characterClasses_(dialect == Dialect::SqlPlus ? oracleClasses.of : otherClasses.of),
      backslashStrings_(backslashStrings && dialect == Dialect::Psql)
{
}

void SqlLexer::startText(std::string_view text)
{
    text_ = text;
    pos_ = 0;
}

std::optional<SqlToken> SqlLexer::next()
{
    while (pos_ < text_.size()) {
        if (state_ != State::Code) {
            continueOpenConstruct();
            continue;
        }
        const char c = text_[pos_];
        const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (isBlank(c)) {
            ++pos_;
            while (pos_ < text_.size() && isBlank(text_[pos_]))
                ++pos_;
        } else if (c == '-' && following == '-') {
            const std::size_t lineEnd = text_.find('\n', pos_);
            pos_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd + 1;
        } else if (c == '/' && following == '*') {
            state_ = State::BlockComment;
            commentDepth_ = 1;
            pos_ += 2;
        } else if (c == '\'' || c == '"' || (dialect_ == Dialect::Sqlite && (c == '`' || c == '['))) {
            const std::size_t begin = pos_++;
            state_ = State::Quoted;
            closing_ = qQuoteClosingDelimiter(c);
            backslashEscapes_ = backslashStrings_ && c == '\'';
            return literalFrom(begin);
        } else if (dialect_ == Dialect::Psql && c == '$') {
            return dollarQuoteOrParameter();
        } else if (is(c, wordStart)) {
            return wordOrPrefixedLiteral();
        } else if (isDigit(c)) {
            const std::size_t begin = pos_;
            do
                pos_ = endOfWord(pos_ + 1);
            while (pos_ < text_.size() && text_[pos_] == '.');
            return SqlToken{SqlTokenKind::Other, begin, pos_};
        } else {
            const std::size_t begin = pos_++;
            SqlTokenKind kind = SqlTokenKind::Other;
            if (c == ';')
                kind = SqlTokenKind::Semicolon;
            else if (c == '(')
                kind = SqlTokenKind::OpenParenthesis;
            else if (c == ')')
                kind = SqlTokenKind::CloseParenthesis;
            return SqlToken{kind, begin, pos_};
        }
    }
    return std::nullopt;
}

SqlToken SqlLexer::literalFrom(std::size_t begin)
{
    continueOpenConstruct();
    return SqlToken{SqlTokenKind::Literal, begin, pos_};
}

void SqlLexer::continueOpenConstruct()
{
    switch (state_) {
    case State::BlockComment: continueBlockComment(); break;
    case State::Quoted: continueQuoted(); break;
    case State::QQuoted: continueQQuoted(); break;
    case State::DollarQuoted: continueDollarQuoted(); break;
    case State::Code: break;
    }
}

void SqlLexer::continueBlockComment()
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (c == '*' && following == '/') {
            pos_ += 2;
            if (--commentDepth_ == 0) {
                state_ = State::Code;
                return;
            }
        } else if (dialect_ == Dialect::Psql && c == '/' && following == '*') {
            pos_ += 2;
            ++commentDepth_;
        } else {
            ++pos_;
        }
    }
}

void SqlLexer::continueQuoted()
{
    while (pos_ < text_.size()) {
        if (backslashEscapes_) {
            const char c = text_[pos_];
            if (c == '\\') {
                pos_ = std::min(pos_ + 2, text_.size());
                continue;
            }
            ++pos_;
            if (c != closing_)
                continue;
        } else {
            const std::size_t found = text_.find(closing_, pos_);
            if (found == std::string_view::npos) {
                pos_ = text_.size();
                return;
            }
            pos_ = found + 1;
        }
        // A doubled quote stands for itself; SQLite's [brackets] have no such escape.
        if (closing_ != ']' && pos_ < text_.size() && text_[pos_] == closing_) {
            ++pos_;
        } else {
            state_ = State::Code;
            return;
        }
    }
}

void SqlLexer::continueQQuoted()
{
    while (pos_ < text_.size()) {
        const std::size_t found = text_.find(closing_, pos_);
        if (found == std::string_view::npos || found + 1 >= text_.size()) {
            pos_ = text_.size();
            return;
        }
        pos_ = found + 1;
        if (text_[pos_] == '\'') {
            ++pos_;
            state_ = State::Code;
            return;
        }
    }
}

void SqlLexer::continueDollarQuoted()
{
    const std::size_t found = text_.find(dollarTag_, pos_);
    if (found == std::string_view::npos) {
        pos_ = text_.size();
        return;
    }
    pos_ = found + dollarTag_.size();
    state_ = State::Code;
}

std::size_t SqlLexer::endOfWord(std::size_t at) const
{
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    while (at < size && (characterClasses_[static_cast<unsigned char>(text[at])] & wordPart) != 0)
        ++at;
    return at;
}

std::optional<SqlToken> SqlLexer::wordOrPrefixedLiteral()
{
    const std::size_t begin = pos_;
    pos_ = endOfWord(pos_ + 1);
    const std::string_view word = text_.substr(begin, pos_ - begin);
    const bool quoteFollows = pos_ < text_.size() && text_[pos_] == '\'';
    if (quoteFollows && dialect_ == Dialect::SqlPlus
        && (sqltext::equalsWord(word, "Q") || sqltext::equalsWord(word, "NQ")) && pos_ + 1 < text_.size()
        && canDelimitQQuote(text_[pos_ + 1])) {
        closing_ = qQuoteClosingDelimiter(text_[pos_ + 1]);
        state_ = State::QQuoted;
        pos_ += 2;
        return literalFrom(begin);
    }
    // U&'...' never takes backslash escapes: its backslashes are Unicode escapes whatever the server's
    // standard_conforming_strings says.
    if (dialect_ == Dialect::Psql && sqltext::equalsWord(word, "U") && text_.substr(pos_).starts_with("&'")) {
        closing_ = '\'';
        backslashEscapes_ = false;
        state_ = State::Quoted;
        pos_ += 2;
        return literalFrom(begin);
    }
    if (quoteFollows && dialect_ == Dialect::Psql && sqltext::equalsWord(word, "E")) {
        closing_ = '\'';
        backslashEscapes_ = true;
        state_ = State::Quoted;
        ++pos_;
        return literalFrom(begin);
    }
    return SqlToken{SqlTokenKind::Word, begin, pos_};
}

std::optional<SqlToken> SqlLexer::dollarQuoteOrParameter()
{
    // $1 is a parameter: a tag does not start with a digit.
    const std::size_t begin = pos_++;
    std::size_t tagEnd = pos_;
    if (tagEnd < text_.size() && !isDigit(text_[tagEnd])) {
        while (tagEnd < text_.size() && isTagCharacter(text_[tagEnd]))
            ++tagEnd;
    }
    if (tagEnd >= text_.size() || text_[tagEnd] != '$')
        return SqlToken{SqlTokenKind::Other, begin, pos_};
    dollarTag_.assign(text_.substr(begin, tagEnd + 1 - begin));
    state_ = State::DollarQuoted;
    pos_ = tagEnd + 1;
    return literalFrom(begin);
}

}  // namespace zeltorav::oracle
