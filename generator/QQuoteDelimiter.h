#pragma once

namespace zeltorav {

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

}  // namespace zeltorav
