#pragma once

namespace zeltorav {

// Where an Oracle q-quote literal, q'<opening>...<closing>', may start and how it ends. The template
// expander and the script splitter must agree on it: a placeholder is quoted by what the splitter, and
// so the database, will take its context to be.

// The character that closes an Oracle q-quote opened with q'<opening>: brackets close with their
// partner, any other character with itself.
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
constexpr bool canDelimitQQuote(char opening)
{
    return opening != ' ' && opening != '\t' && opening != '\n' && opening != '\r' && opening != '\f'
           && opening != '\v';
}

// What goes on an Oracle word once it has started, so that a q right after it is part of the word and
// starts no q-quote: letters, digits, '_', '$', '#' and the bytes of UTF-8 characters, which count as
// letters.
constexpr bool continuesOracleWord(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_'
           || byte == '$' || byte == '#' || byte >= 0x80;
}

}  // namespace zeltorav
