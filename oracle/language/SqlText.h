#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Small text operations shared by the script splitter and the statement kinds; ASCII only, so that
// UTF-8 bytes pass through unchanged.
namespace zeltorav::oracle::sqltext {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
std::string_view trimLeft(std::string_view text);
std::string_view trimRight(std::string_view text);
std::string_view trim(std::string_view text);
std::string upperCase(std::string_view text);
// True when text is word in any letter case; word is given in upper case.
bool equalsWord(std::string_view text, std::string_view word);
// True when text is one of the words in any letter case; the words are given in upper case.
bool equalsOneOf(std::string_view text, std::initializer_list<std::string_view> words);

}  // namespace zeltorav::oracle::sqltext
