#pragma once

#include "oracle/language/PlaceholderContext.h"
#include "oracle/language/SubstitutionScope.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// How a name is written where a placeholder stands, so that every reading of the script takes it for that
// name and for nothing else: as it is, with some characters doubled, or not at all. A name is refused when
// the readings would need different text, when no text is safe (a '$' inside a $tag$ body, the closing
// delimiter inside q'[...]', a ']' inside [...]), or when it is no single word where the placeholder stands
// in code. Letters, digits, blanks, dots, dashes and underscores are refused only in code and at the end of
// a client command's line (a trailing '-').
//
// Where a reading substitutes variables, a character that starts one (the scope's prefixes) is written
// followed by '||' and a new quote where every reading has the name in a literal that may be so cut in
// two; elsewhere a name is refused where such a character in it has a name's letter, another such
// character, or the name's end after it; where every reading that substitutes replaces only defined
// variables, only where what follows it may be a defined variable's name, or runs to the name's end.
//
// In COPY's data in text format a backslash is doubled; in CSV format a quote is doubled inside a quoted
// field and refused with the comma outside one; a name that would make its line "\." is refused.
class NameEscaping {
public:
    // contexts: what stands around the placeholder in every reading.
    explicit NameEscaping(const std::vector<PlaceholderContext>& contexts, const SubstitutionScope& scope = {});

    // Appends the name as it must be written; false, with nothing appended, when it is refused.
    bool appendEscaped(std::string_view name, std::string& out) const;
    bool accepts(std::string_view name) const;

    bool operator==(const NameEscaping&) const = default;

private:
    enum class Byte : unsigned char { Keep, Double, Refuse, CutLiteral };

    void require(const PlaceholderContext& context, std::array<bool, 256>& doubled, std::array<bool, 256>& kept);
    bool startsSqlPlusCommand(std::string_view name) const;
    bool startsVariable(std::string_view name) const;
    void appendWritten(std::string_view name, std::string& out) const;
    static void keepPlainTextOnly(std::array<Byte, 256>& bytes, bool blanks);

    std::array<Byte, 256> bytes_{};
    bool unsafe_ = false;
    bool singleWord_ = false;  // in code: not empty, and no prefix that would turn a quote after it into a literal
    bool noPrefixWord_ = false;
    bool noLeadingDigit_ = false;   // in code at a word's start
    bool numbersWhole_ = true;      // ... where a name of digits alone is a number of its own
    bool noCommandWord_ = false;    // in code at a line's start: nothing SQL*Plus would take for a command
    bool lettersJoin_ = false;      // ... and the letters after the placeholder go on the name's first word
    bool noCommentEnds_ = false;    // in a block comment: nothing that could end it, here or with the text beside it
    bool noCommentStarts_ = false;  // in a nesting block comment: nothing that could open another
    bool noTrailingDash_ = false;   // at the end of a client command's line: no dash, nor blanks alone
    bool noBlankRuns_ = false;      // in psql's or the shell's command: no blank at an end, nor two side by side
    bool notBlank_ = false;         // on psql's or the shell's line: not empty nor blanks alone, which leave "."
    std::string prefixes_;          // where a reading substitutes and the literal cannot be cut: the prefixes
    bool onlyDefined_ = false;      // ... where the readings replace only defined variables
    SubstitutionScope scope_;       // ... which variables those may be
    std::vector<std::string> endMarks_;  // in COPY's data: the names that would make a line "\."
};

}  // namespace zeltorav::oracle
