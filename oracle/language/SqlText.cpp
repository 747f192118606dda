/*
 * Trims, upper-cases and compares pieces of SQL text for the code that splits scripts. The trim
 * functions return views into the caller's text, which must therefore outlive the result.
 */
#include "oracle/language/SqlText.h"

#include "common/AsciiCase.h"

#include <algorithm>

namespace zeltorav::oracle::sqltext {

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text)
{
    return trimRight(trimLeft(text));
}

std::string upperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upperCaseAscii(c);
    return result;
}

bool equalsWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    // Only text is converted, so word must be given in upper case: "nq" equals "NQ", but nothing
    // equals "nq" as the word.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upperCaseAscii(text[i]) != word[i])
            return false;
    }
    return true;
}

bool equalsOneOf(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [text](std::string_view word) { return equalsWord(text, word); });
}

}  // namespace zeltorav::oracle::sqltext
