#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// The words of a SQL*Plus command's argument, split at blanks; a word in double quotes keeps its blanks and
// loses its quotes.
std::vector<std::string> commandWords(std::string_view argument);

// Whether word, in any letter case, is command or its first minimumLength letters or more, as SQL*Plus
// takes the words of its commands.
bool isWord(std::string_view word, std::string_view command, std::size_t minimumLength = 0);

// The whole number the word is, if it is one (a sign allowed).
bool parseNumber(std::string_view word, long long& number);

}  // namespace zeltorav::oracle
