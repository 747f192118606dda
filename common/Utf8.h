#pragma once

#include <cstddef>
#include <string_view>

namespace zeltorav::utf8 {

constexpr bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The bytes of the sequence at text[at] when its lead byte is followed by all the continuation bytes it
// announces, or 0 for a byte that starts no such sequence. Overlong forms, surrogates and code points past
// U+10FFFF pass, as file names on disk may hold them.
std::size_t sequenceLength(std::string_view text, std::size_t at);

// The same for well-formed sequences only: overlong forms, surrogates and code points past U+10FFFF give 0.
std::size_t wellFormedSequenceLength(std::string_view text, std::size_t at);

// The code points of the text: its bytes that are not continuation bytes.
std::size_t characterCount(std::string_view text);

}  // namespace zeltorav::utf8
