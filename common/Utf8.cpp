/*
 * Measures UTF-8 sequences from their lead byte. sequenceLength checks only the announced length
 * and the continuation bytes; wellFormedSequenceLength adds limits on the lead and second bytes,
 * where overlong forms, surrogates and too large values show. Both read text[at] at once, so at
 * must be below text.size().
 */
#include "common/Utf8.h"

#include <algorithm>

namespace zeltorav::utf8 {

namespace {

unsigned char byteAt(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

}  // namespace

std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const unsigned char lead = byteAt(text, at);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    // A sequence cut off by the end of the text gives 0 here, before the loop could read past it.
    if (length == 0 || text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuationByte(byteAt(text, at + i)))
            return 0;
    }
    return length;
}

std::size_t wellFormedSequenceLength(std::string_view text, std::size_t at)
{
    const unsigned char lead = byteAt(text, at);
    if (lead == 0xC0 || lead == 0xC1 || lead > 0xF4)
        return 0;  // only ever overlong or past U+10FFFF
    const std::size_t length = sequenceLength(text, at);
    if (length < 3)
        return length;
    const unsigned char second = byteAt(text, at + 1);
    switch (lead) {
    case 0xE0: return second >= 0xA0 ? length : 0;  // shorter forms are overlong
    case 0xED: return second <= 0x9F ? length : 0;  // U+D800..U+DFFF are surrogates, not characters
    // F0 followed by 80 to 8F would encode a value below U+10000, which fits in three bytes or
    // fewer.
    case 0xF0: return second >= 0x90 ? length : 0;
    case 0xF4: return second <= 0x8F ? length : 0;  // beyond U+10FFFF
    default: return length;
    }
}

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !isContinuationByte(static_cast<unsigned char>(c)); }));
}

}  // namespace zeltorav::utf8
