#pragma once

#include "oracle/language/PlaceholderContext.h"
#include "oracle/language/SqlReading.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/WordCharacters.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The comments and quotes of each reading of SQL, one row a form. The lexer (how the runner splits a script)
// and the placeholder reader (how a generated name is written into it) both read a script by these rows, so
// a form is written here once and the two read it alike.
namespace zeltorav::oracle {

// How a form ends once opened.
enum class Closer : unsigned char {
    Text,        // at the row's closing text
    LineEnd,     // at the end of the line
    QDelimiter,  // Oracle's q'<c>...<c>': at the partner of the character after the opener, then '
    Tag,         // PostgreSQL's $tag$...$tag$: at the opener with its tag again
};

// What stands for the closing text inside the form.
enum class Escape : unsigned char {
    None,
    Doubling,             // the closing text twice
    BackslashOrDoubling,  // also a backslash, which takes the byte after it
};

struct LexicalForm {
    std::string_view prefix;  // a word right before the opener, in any case ("E", "Q"), or none
    std::string_view opener;
    Closer closer;
    std::string_view closing;  // Closer::Text
    Escape escape = Escape::None;
    bool nests = false;  // the opener inside opens another that must close first (psql's block comments)
    PlaceholderContext::Kind context = PlaceholderContext::Kind::Unsafe;  // what a name written inside is in

    constexpr bool isComment() const
    {
        return context == PlaceholderContext::Kind::LineComment || context == PlaceholderContext::Kind::BlockComment;
    }
};

// A reading's forms and which bytes go on a word there.
struct Lexicon {
    std::span<const LexicalForm> forms;
    bool hashInWords;               // Oracle's words take '#'
    std::array<bool, 256> opens{};  // the first bytes of the openers, so that most bytes are passed at a glance

    constexpr Lexicon(std::span<const LexicalForm> readingForms, bool wordsTakeHash)
        : forms(readingForms), hashInWords(wordsTakeHash)
    {
        for (const LexicalForm& form : forms)
            opens[static_cast<unsigned char>(form.opener.front())] = true;
    }
};

namespace lexicalforms {

using Kind = PlaceholderContext::Kind;

// Each form once; below, the forms of each reading.
constexpr LexicalForm lineComment{"", "--", Closer::LineEnd, "", Escape::None, false, Kind::LineComment};
constexpr LexicalForm blockComment{"", "/*", Closer::Text, "*/", Escape::None, false, Kind::BlockComment};
constexpr LexicalForm nestedComment{"", "/*", Closer::Text, "*/", Escape::None, true, Kind::BlockComment};
constexpr LexicalForm singleQuotes{"", "'", Closer::Text, "'", Escape::Doubling, false, Kind::SingleQuotes};
constexpr LexicalForm backslashQuotes{
    "", "'", Closer::Text, "'", Escape::BackslashOrDoubling, false, Kind::BackslashQuotes};
constexpr LexicalForm doubleQuotes{"", "\"", Closer::Text, "\"", Escape::Doubling, false, Kind::DoubleQuotes};
constexpr LexicalForm qQuote{"Q", "'", Closer::QDelimiter, "", Escape::None, false, Kind::QQuote};
constexpr LexicalForm nationalQQuote{"NQ", "'", Closer::QDelimiter, "", Escape::None, false, Kind::QQuote};
constexpr LexicalForm escapeString{
    "E", "'", Closer::Text, "'", Escape::BackslashOrDoubling, false, Kind::BackslashQuotes};
// psql reads U&'...' as a standard string whatever standard_conforming_strings says.
constexpr LexicalForm unicodeString{"U", "&'", Closer::Text, "'", Escape::Doubling, false, Kind::UnicodeQuotes};
constexpr LexicalForm unicodeName{"U", "&\"", Closer::Text, "\"", Escape::Doubling, false, Kind::UnicodeQuotes};
constexpr LexicalForm dollarQuote{"", "$", Closer::Tag, "", Escape::None, false, Kind::Unsafe};
constexpr LexicalForm brackets{"", "[", Closer::Text, "]", Escape::None, false, Kind::Brackets};
constexpr LexicalForm backticks{"", "`", Closer::Text, "`", Escape::Doubling, false, Kind::Backticks};

// clang-format off
inline constexpr std::array oracle{lineComment, blockComment, singleQuotes, doubleQuotes, qQuote, nationalQQuote};
inline constexpr std::array postgres{lineComment, nestedComment, singleQuotes, doubleQuotes, escapeString,
                                     unicodeString, unicodeName, dollarQuote};
inline constexpr std::array postgresBackslashStrings{lineComment, nestedComment, backslashQuotes, doubleQuotes,
                                                     escapeString, unicodeString, unicodeName, dollarQuote};
inline constexpr std::array sqlite{lineComment, blockComment, singleQuotes, doubleQuotes, brackets, backticks};
// clang-format on

inline constexpr Lexicon oracleLexicon{oracle, true};
inline constexpr Lexicon postgresLexicon{postgres, false};
inline constexpr Lexicon postgresBackslashStringsLexicon{postgresBackslashStrings, false};
inline constexpr Lexicon sqliteLexicon{sqlite, false};

}  // namespace lexicalforms

constexpr const Lexicon& lexiconOf(SqlReading reading)
{
    switch (reading) {
    case SqlReading::Oracle: return lexicalforms::oracleLexicon;
    case SqlReading::Postgres: return lexicalforms::postgresLexicon;
    case SqlReading::PostgresBackslashStrings: return lexicalforms::postgresBackslashStringsLexicon;
    case SqlReading::Sqlite: break;
    }
    return lexicalforms::sqliteLexicon;
}

constexpr bool continuesWord(char c, const Lexicon& lexicon)
{
    return continuesWord(c, lexicon.hashInWords);
}

// The character that closes an Oracle q-quote opened with q'<opening>: brackets close with their partner, any
// other character with itself.
constexpr char qQuoteClosingDelimiter(char opening)
{
    switch (opening) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return opening;
    }
}

// Any character but a blank may open a q-quote after q'.
inline bool canDelimitQQuote(char opening)
{
    return !sqltext::isBlank(opening);
}

// Whether text starts with the few bytes of an opener or a closing text; a byte loop, as a call of memcmp for
// one or two bytes would cost the lexer more than the rest of its work on them.
constexpr bool startsWith(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (text[i] != start[i])
            return false;
    }
    return true;
}

// The length of the "$tag$" that rest starts with, or 0: a tag does not start with a digit, so $1 is a
// parameter.
constexpr std::size_t dollarTagLength(std::string_view rest)
{
    std::size_t end = 1;
    if (end < rest.size() && startsWord(rest[end])) {
        while (end < rest.size() && continuesTag(rest[end]))
            ++end;
    }
    return end < rest.size() && rest[end] == '$' ? end + 1 : 0;
}

// A form that opens at the start of rest (up to the end of its line), after the word prefix ("" where no word
// stands right before), and the bytes its opening takes: the opener, with a tag or a q-quote's delimiter.
struct FormOpening {
    const LexicalForm* form;
    std::size_t length;
};

inline std::optional<FormOpening> formOpening(const Lexicon& lexicon, std::string_view prefix, std::string_view rest)
{
    if (rest.empty() || !lexicon.opens[static_cast<unsigned char>(rest.front())])
        return std::nullopt;
    for (const LexicalForm& form : lexicon.forms) {
        if (!startsWith(rest, form.opener) || prefix.size() != form.prefix.size()
            || (!prefix.empty() && !sqltext::equalsWord(prefix, form.prefix)))
            continue;
        switch (form.closer) {
        case Closer::Text:
        case Closer::LineEnd: return FormOpening{&form, form.opener.size()};
        case Closer::QDelimiter:
            if (form.opener.size() < rest.size() && canDelimitQQuote(rest[form.opener.size()]))
                return FormOpening{&form, form.opener.size() + 1};
            break;
        case Closer::Tag:
            if (const std::size_t length = dollarTagLength(rest))
                return FormOpening{&form, length};
            break;
        }
    }
    return std::nullopt;
}

}  // namespace zeltorav::oracle
