#include "common/Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace {

using namespace zeltorav;

TEST(Utf8, SequenceLengths)
{
    const struct {
        std::string_view text;
        std::size_t sequence;    // sequenceLength at the first byte
        std::size_t wellFormed;  // wellFormedSequenceLength there
    } cases[] = {
        {"a", 1, 1},
        {"\xC3\xA9", 2, 2},
        {"\xE2\x82\xAC", 3, 3},
        {"\xF0\x9F\x98\x80", 4, 4},
        {"\xF4\x8F\xBF\xBF", 4, 4},      // U+10FFFF
        {"\xE0\xA0\x80", 3, 3},          // U+0800
        {"\xED\x9F\xBF", 3, 3},          // U+D7FF, just below the surrogates
        {"\xC0\x80", 2, 0},              // overlong
        {"\xC1\xBF", 2, 0},              // overlong
        {"\xE0\x9F\xBF", 3, 0},          // overlong
        {"\xF0\x8F\xBF\xBF", 4, 0},      // overlong
        {"\xED\xA0\x80", 3, 0},          // a surrogate
        {"\xF4\x90\x80\x80", 4, 0},      // past U+10FFFF
        {"\xF5\x80\x80\x80", 4, 0},      // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},  // no lead byte of UTF-8
        {"\x80", 0, 0},                  // a continuation byte alone
        {"\xC3", 0, 0},                  // cut off
        {"\xE2\x82", 0, 0},              // cut off
        {"\xC3"
         "a",
         0, 0},  // not continued
        {"\xE2\x82"
         "a",
         0, 0},  // not continued
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(utf8::sequenceLength(c.text, 0), c.sequence);
        EXPECT_EQ(utf8::wellFormedSequenceLength(c.text, 0), c.wellFormed);
    }
    // A sequence is cut off by the end of the text, not by where it starts.
    EXPECT_EQ(utf8::sequenceLength("ab\xE2\x82\xAC", 2), 3u);
    EXPECT_EQ(utf8::sequenceLength("ab\xE2\x82", 2), 0u);
}

TEST(Utf8, CharacterCountIsTheBytesThatAreNoContinuationBytes)
{
    const struct {
        std::string_view text;
        std::size_t characters;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         5},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", 2},
        {"\xC3", 1},
        {"\x80\xBF", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::characterCount(c.text), c.characters) << ::testing::PrintToString(c.text);
}

}  // namespace
