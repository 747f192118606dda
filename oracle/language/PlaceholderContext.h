#pragma once

#include "oracle/language/SqlReading.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// What text stands around a placeholder of a template block, as one reading of SQL reads the block.
struct PlaceholderContext {
    enum class Kind : unsigned char {
        Code,             // outside every quote and comment: the name becomes part of a word
        LineComment,      // -- to the end of the line
        BlockComment,     // /* */
        SingleQuotes,     // '...' with '' for a quote
        BackslashQuotes,  // E'...', or '...' read with backslash escapes: '' and \\ for a quote and a backslash
        UnicodeQuotes,    // U&'...' and U&"...": a backslash, or the UESCAPE character, starts an escape
        DoubleQuotes,     // "..." with "" for a quote
        Brackets,         // SQLite's [...], which nothing in it can end but ]
        Backticks,        // `...` with `` for a backtick
        QQuote,           // Oracle's q'<c>...<c>': nothing in it can end it but the closing delimiter
        CopyText,         // a data line of COPY ... FROM STDIN in text format: '\\' for a backslash
        CopyCsvQuoted,    // a data line of COPY ... FROM STDIN in CSV format, inside a quoted field: "" for a quote
        CopyCsvUnquoted,  // ... outside a quoted field, where a quote or a comma would start another
        ClientCommand,    // a client command's line (REM, PROMPT, @ ...), read by the runner, not by SQL
        Unsafe            // the placeholder is part of what opens or ends a quote, a comment or a tag
    };

    Kind kind = Kind::Unsafe;
    char closing = 0;              // the quote that ends a quoted context; QQuote: the character before the final '
    bool nestedComments = false;   // BlockComment: a /* in it opens another one
    bool inDollarQuote = false;    // inside a $tag$...$tag$ body, which a $ could end
    bool quoteFollows = false;     // Code: a quote right after it would make the name a literal's prefix
    bool startsWord = false;       // Code: a digit at the name's start would make the word a number
    bool wholeWord = false;        // Code: nothing beside it would join a number written there
    bool startsLine = false;       // Code, on SQL*Plus's reading: a command word there would be a command
    bool lettersFollow = false;    // Code: letters right after it would go on the name's first word
    bool foreignClient = false;    // Code: on a line that another database's client takes for its own command
    bool endsLine = false;         // ClientCommand: a trailing '-' would continue the command
    bool firstWordCounts = false;  // ClientCommand: the command takes its first word (@, START, EXIT, SET)
    bool blanksJoin = false;       // ClientCommand: psql or the sqlite3 shell takes the words apart at blanks
    bool substitutes = false;      // the runner replaces &name (SQL*Plus's) in every line it reads
    bool onlyDefined = false;      // ... but only the variables defined by then (psql's and SQLite's readings)
    // COPY data: the line is "\." with endMarkLength bytes of "\." from endMarkFrom written here; -1: never.
    signed char endMarkFrom = -1;
    unsigned char endMarkLength = 0;
    // SingleQuotes or BackslashQuotes: a plain '...' that stands alone between ( or , and , or ), where
    // '...'||'...' means the same
    bool concatenable = false;

    bool operator==(const PlaceholderContext&) const = default;
};

// The context of each placeholder of a block, in order, as the reading reads the block's lines after the
// lines before it (the opening block), once and again as for the next entry. The script holds those lines
// and from blockBegin the block; each line is followed by '\n', and in the block each placeholder stands as
// one placeholderMark. A block that does not leave the script
// in the state it found it in (inside a statement, a literal, a comment or COPY's data), that the second
// time reads otherwise, and a client command's line that SQL would read as opening something, leave every
// placeholder Unsafe. So does, as the runner substitutes SQL*Plus's variables in every reading, a
// placeholder that would continue a variable's name (right after one of substitutionPrefixes and the
// letters of a name), and one in a client command that keeps its text for later (DEFINE, ACCEPT, a
// parameter of @ ...).
std::vector<PlaceholderContext> placeholderContexts(std::string_view script, std::size_t blockBegin, SqlReading reading,
                                                    std::string_view substitutionPrefixes = "&");

// Stands for a placeholder in the text given to placeholderContexts: a byte no SQL syntax uses.
constexpr char placeholderMark = '\x01';

}  // namespace zeltorav::oracle
