/*
 * Cuts SQL text into words, literals, punctuation and other tokens, skipping blanks and comments,
 * for three dialects that quote differently. The caller hands over a text with startText and then
 * calls next until it returns nullopt. A literal or block comment still open when a text runs out
 * stays open in state_, so the following text is read as its continuation and yields no token
 * until it closes. Token offsets count from the start of the current text, which is held as a view
 * and must outlive the calls to next.
 */
#include "SqlLexer.h"

#include "SqlText.h"

#include <algorithm>

namespace zeltorav::oracle {

namespace {

using sqltext::isBlank;

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes of UTF-8 sequences count as letters, as they do in every one of these databases.
bool isHighByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// Digits pass here although a tag may not begin with one; dollarQuoteOrParameter checks the first
// character itself.
bool isTagCharacter(char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '_' || isHighByte(c);
}

// A character without a mirrored partner closes itself, which serves plain quotes as well as forms
// such as q'!...!'.
char closingDelimiter(char opening)
{
    switch (opening) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return opening;
    }
}

// Only text is folded, so lowerCase must already be in lower case or nothing matches.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

}  // namespace

SqlLexer::SqlLexer(Dialect dialect) : dialect_(dialect) {}

// state_, commentDepth_, closing_ and dollarTag_ are deliberately left alone: they carry an open
// construct from the previous text into this one.
void SqlLexer::startText(std::string_view text)
{
    text_ = text;
    pos_ = 0;
}

// The end result nullopt means only that this text is used up; a literal or comment may still be
// open.
std::optional<SqlToken> SqlLexer::next()
{
    while (pos_ < text_.size()) {
        if (state_ != State::Code) {
            continueOpenConstruct();
            continue;
        }
        const char c = text_[pos_];
        // The zero byte stands in past the end and matches none of the two-character openers, so a
        // lone '-' or '/' as the last byte becomes an ordinary token.
        const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (isBlank(c)) {
            ++pos_;
        } else if (c == '-' && following == '-') {
            const std::size_t lineEnd = text_.find('\n', pos_);
            // A line comment without a newline ends with the text. No state is kept for it, so the
            // next text starts as code.
            pos_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd + 1;
        } else if (c == '/' && following == '*') {
            state_ = State::BlockComment;
            commentDepth_ = 1;
            pos_ += 2;
        } else if (c == '\'' || c == '"' || (dialect_ == Dialect::Sqlite && (c == '`' || c == '['))) {
            const std::size_t begin = pos_++;
            state_ = State::Quoted;
            closing_ = closingDelimiter(c);
            // An earlier e'...' literal may have left this set, and a backslash before the closing
            // quote would then hide the end of a plain literal.
            backslashEscapes_ = false;
            return literalFrom(begin);
        } else if (dialect_ == Dialect::Psql && c == '$') {
            return dollarQuoteOrParameter();
        } else if (startsWord(c)) {
            return wordOrPrefixedLiteral();
        } else if (isDigit(c)) {
            const std::size_t begin = pos_;
            // Letters and dots are taken along, so 1.5 and 1e5 are one token each and the e is not
            // reported as a word. 1e-5 comes out as 1e, - and 5.
            while (pos_ < text_.size() && (continuesWord(text_[pos_]) || text_[pos_] == '.'))
                ++pos_;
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

// Expects state_ to name the construct and pos_ to be past its opening delimiter. If the text ends
// first, the token reaches to the end of the text and the state stays open.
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
        const char c = text_[pos_];
        // Tested before the closing quote, so that the quote in e'a\'b' is skipped with its
        // backslash.
        if (backslashEscapes_ && c == '\\') {
            // The clamp keeps pos_ within the text when the backslash is its last byte.
            pos_ = std::min(pos_ + 2, text_.size());
        } else if (c == closing_) {
            ++pos_;
            // A doubled quote stands for itself; SQLite's [brackets] have no such escape.
            if (closing_ != ']' && pos_ < text_.size() && text_[pos_] == closing_) {
                ++pos_;
            } else {
                state_ = State::Code;
                return;
            }
        } else {
            ++pos_;
        }
    }
}

// The literal ends only where the closing delimiter is directly followed by a quote. Both must
// stand in the same text; a delimiter that is the last byte leaves the literal open.
void SqlLexer::continueQQuoted()
{
    while (pos_ < text_.size()) {
        const std::size_t found = text_.find(closing_, pos_);
        if (found == std::string_view::npos || found + 1 >= text_.size()) {
            pos_ = text_.size();
            return;
        }
        // Advances by one, not two, because the next byte may itself be the real delimiter: in
        // q'[a]]' the first bracket fails and the second closes.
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
    // dollarTag_ includes both dollar signs and is compared byte for byte, so $$ inside a $fn$
    // literal is plain content.
    const std::size_t found = text_.find(dollarTag_, pos_);
    if (found == std::string_view::npos) {
        pos_ = text_.size();
        return;
    }
    pos_ = found + dollarTag_.size();
    state_ = State::Code;
}

bool SqlLexer::startsWord(char c) const
{
    return isAsciiLetter(c) || c == '_' || isHighByte(c);
}

// Accepting '$' inside a word keeps a$b$ one word in psql instead of opening a dollar quote at its
// first '$'.
bool SqlLexer::continuesWord(char c) const
{
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '$' || isHighByte(c)
        || (dialect_ == Dialect::SqlPlus && c == '#');
}

// A prefix counts only when the quote touches it. For others, such as x'1F', the prefix is
// returned as a word and the next call reads the literal.
std::optional<SqlToken> SqlLexer::wordOrPrefixedLiteral()
{
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && continuesWord(text_[pos_]))
        ++pos_;
    const std::string_view word = text_.substr(begin, pos_ - begin);
    const bool quoteFollows = pos_ < text_.size() && text_[pos_] == '\'';
    // With a blank or nothing after the quote there is no usable delimiter, so q is returned as a
    // word and the quote then opens an ordinary literal.
    if (quoteFollows && dialect_ == Dialect::SqlPlus && (equalsIgnoringCase(word, "q") || equalsIgnoringCase(word, "nq"))
        && pos_ + 1 < text_.size() && !isBlank(text_[pos_ + 1])) {
        closing_ = closingDelimiter(text_[pos_ + 1]);
        state_ = State::QQuoted;
        pos_ += 2;
        return literalFrom(begin);
    }
    if (quoteFollows && dialect_ == Dialect::Psql && equalsIgnoringCase(word, "e")) {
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
    // The search for the tag's end moves tagEnd and not pos_, so when no tag is found only the '$'
    // is consumed: $1 gives two tokens, '$' and '1'.
    std::size_t tagEnd = pos_;
    if (tagEnd < text_.size() && !isDigit(text_[tagEnd])) {
        while (tagEnd < text_.size() && isTagCharacter(text_[tagEnd]))
            ++tagEnd;
    }
    if (tagEnd >= text_.size() || text_[tagEnd] != '$')
        return SqlToken{SqlTokenKind::Other, begin, pos_};
    // The tag is copied out of the text because it may be needed after startText has replaced
    // text_. For "$fn$" at offset 0, tagEnd is 3 and four bytes are taken; "$$" gives the empty
    // tag's two.
    dollarTag_.assign(text_.substr(begin, tagEnd + 1 - begin));
    state_ = State::DollarQuoted;
    pos_ = tagEnd + 1;
    return literalFrom(begin);
}

}  // namespace zeltorav::oracle
