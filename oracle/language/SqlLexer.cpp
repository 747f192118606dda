/*
 * Splits SQL text into words, punctuation and literals, passing over blanks and comments, by the
 * quoting rules of one dialect. next() goes by the first byte: words and numbers run on through a
 * byte table built at compile time, and openForm asks the lexicon whether a quoted form or comment
 * starts. A form still open at the end of a text is remembered in state_ and open_ with its
 * closing details, and after the next startText it is finished before new tokens are looked for.
 */
#include "oracle/language/SqlLexer.h"

#include "oracle/language/SqlText.h"

#include <algorithm>

namespace zeltorav::oracle {

namespace {

using sqltext::isBlank;

// Single bits, so that a byte can be in several classes: a letter is wordStart and wordPart, 2 + 8
// = 10, a digit is digit and wordPart, 4 + 8 = 12.
enum CharacterClass : unsigned char {
    blank = 1,
    wordStart = 2,  // letters, '_' and the bytes of UTF-8 sequences, which count as letters in all of these databases
    digit = 4,
    wordPart = 8,  // what may follow the start of a word: also digits and '$', and '#' on Oracle
};

struct CharacterClasses {
    unsigned char of[256] = {};

    constexpr explicit CharacterClasses(const Lexicon& lexicon)
    {
        for (const char c : {' ', '\t', '\n', '\r', '\f', '\v'})
            of[static_cast<unsigned char>(c)] = blank;
        // The counter is an int because an unsigned char could not pass 0xFF and the loop would
        // not end. wordPart is assigned and the later bits are added to it, so the order matters.
        for (int c = 0; c <= 0xFF; ++c) {
            const char byte = static_cast<char>(c);
            if (continuesWord(byte, lexicon))
                of[c] = wordPart;
            if (startsWord(byte))
                of[c] |= wordStart;
            if (isAsciiDigit(byte))
                of[c] |= digit;
        }
    }
};

constexpr CharacterClasses oracleClasses(lexiconOf(SqlReading::Oracle));
constexpr CharacterClasses otherClasses(lexiconOf(SqlReading::Postgres));
// otherClasses is built from the Postgres reading but serves these two as well, which holds only
// while neither takes '#' into words.
static_assert(!lexiconOf(SqlReading::PostgresBackslashStrings).hashInWords
              && !lexiconOf(SqlReading::Sqlite).hashInWords);

// Reads otherClasses whatever the dialect. That fits wordStart and digit, which depend on the byte
// alone; wordPart differs by lexicon and has to be looked up in characterClasses_.
inline bool is(char c, unsigned char classes)
{
    return (otherClasses.of[static_cast<unsigned char>(c)] & classes) != 0;
}

bool isDigit(char c)
{
    return is(c, digit);
}

SqlReading readingOf(Dialect dialect, bool backslashStrings)
{
    switch (dialect) {
    case Dialect::SqlPlus: return SqlReading::Oracle;
    case Dialect::Psql: return backslashStrings ? SqlReading::PostgresBackslashStrings : SqlReading::Postgres;
    case Dialect::Sqlite: break;
    }
    return SqlReading::Sqlite;
}

}  // namespace

// lexicon_ is read to choose the table, so it must stay declared before characterClasses_: members
// are initialized in the order of their declaration.
SqlLexer::SqlLexer(Dialect dialect, bool backslashStrings)
    : dialect_(dialect), lexicon_(&lexiconOf(readingOf(dialect, backslashStrings))),
      characterClasses_(lexicon_->hashInWords ? oracleClasses.of : otherClasses.of)
{
}

// The byte table can stay, since both Postgres readings keep '#' out of words. A string already
// open goes on by the form in open_; the change counts from the next one opened.
void SqlLexer::setBackslashStrings(bool backslashStrings)
{
    lexicon_ = &lexiconOf(readingOf(dialect_, backslashStrings));
}

// Keeps a view, so the text must outlive the calls of next() on it.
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
        if (isBlank(c)) {
            ++pos_;
            while (pos_ < text_.size() && isBlank(text_[pos_]))
                ++pos_;
        } else if (is(c, wordStart)) {
            const std::size_t begin = pos_;
            // '$' is a word part, so a$b$ is one word and opens no dollar quote. The word may also
            // be a literal's prefix, as q in q'[x]', and the literal's token then starts at the
            // word.
            pos_ = endOfWord(pos_ + 1);
            if (std::optional<SqlToken> literal = openForm(begin, text_.substr(begin, pos_ - begin)))
                return literal;
            return SqlToken{SqlTokenKind::Word, begin, pos_};
        } else if (isDigit(c)) {
            const std::size_t begin = pos_;
            // A dot joins on whatever follows it: 1.5 and 1..10 are one token each, but 1e-5
            // breaks off at the '-'.
            do
                pos_ = endOfWord(pos_ + 1);
            while (pos_ < text_.size() && text_[pos_] == '.');
            return SqlToken{SqlTokenKind::Other, begin, pos_};
        } else {
            const std::size_t begin = pos_;
            if (std::optional<SqlToken> literal = openForm(begin, {}))
                return literal;
            // openForm returns nothing for a comment too, but has then moved pos_; an unmoved pos_
            // means a plain character.
            if (pos_ != begin)  // a comment
                continue;
            ++pos_;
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

std::optional<SqlToken> SqlLexer::openForm(std::size_t begin, std::string_view prefix)
{
    const std::optional<FormOpening> opening = formOpening(*lexicon_, prefix, text_.substr(pos_));
    if (!opening)
        return std::nullopt;
    const LexicalForm& form = *opening->form;
    if (form.closer == Closer::LineEnd) {
        // The line break goes with the comment and the state stays Code, so such a comment does
        // not reach into the next text.
        const std::size_t lineEnd = text_.find('\n', pos_);
        pos_ = lineEnd == std::string_view::npos ? text_.size() : lineEnd + 1;
        return std::nullopt;
    }
    // The length counts from pos_, behind the prefix, and a q-quote's opening ends with its
    // delimiter. The tag is copied because startText replaces text_ while the literal may still be
    // open.
    if (form.closer == Closer::Tag)
        dollarTag_.assign(text_.substr(pos_, opening->length));
    else if (form.closer == Closer::QDelimiter)
        closing_ = qQuoteClosingDelimiter(text_[pos_ + opening->length - 1]);
    state_ = State::Open;
    open_ = &form;
    depth_ = 1;
    pos_ += opening->length;
    continueOpenConstruct();
    if (form.isComment())
        return std::nullopt;
    return SqlToken{SqlTokenKind::Literal, begin, pos_};
}

void SqlLexer::continueOpenConstruct()
{
    switch (open_->closer) {
    case Closer::Text: continueClosingText(); break;
    case Closer::QDelimiter: continueQQuoted(); break;
    case Closer::Tag: continueDollarQuoted(); break;
    case Closer::LineEnd: break;
    }
}

void SqlLexer::continueClosingText()
{
    const std::string_view closing = open_->closing;
    const bool backslashes = open_->escape == Escape::BackslashOrDoubling;
    while (pos_ < text_.size()) {
        if (backslashes || open_->nests) {
            const std::string_view rest = text_.substr(pos_);
            if (backslashes && rest.front() == '\\') {
                // The character after the backslash is skipped unread, so \' closes nothing; min
                // keeps pos_ within the text when the backslash is the last character.
                pos_ = std::min(pos_ + 2, text_.size());
                continue;
            }
            if (startsWith(rest, closing)) {
                pos_ += closing.size();
            } else if (open_->nests && startsWith(rest, open_->opener)) {
                pos_ += open_->opener.size();
                ++depth_;
                continue;
            } else {
                ++pos_;
                continue;
            }
        } else {
            const std::size_t found = closing.size() == 1 ? text_.find(closing.front(), pos_)
                                                          : text_.find(closing, pos_);
            if (found == std::string_view::npos) {
                pos_ = text_.size();
                return;
            }
            pos_ = found + closing.size();
        }
        // In 'it''s' the quote after t is followed by another, so both are passed and the search
        // goes on; the quote after s has none behind it and closes the string.
        if (open_->escape != Escape::None && startsWith(text_.substr(pos_), closing)) {
            pos_ += closing.size();
        } else if (--depth_ == 0) {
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
        // Steps past the delimiter alone, so that in q'[a]]' the second ']' is tried too and found
        // to stand before the quote.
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
    // Another tag inside is plain text: $a$ x $b$ y $a$ ends at the second $a$.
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

}  // namespace zeltorav::oracle
