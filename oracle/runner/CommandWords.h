#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// The words of a SQL*Plus command's argument, split at blanks; a word in double quotes keeps its blanks and
// loses its quotes.
std::vector<std::string> commandWords(std::string_view argument);

// The whole number the word is, if it is one (a sign allowed).
bool parseNumber(std::string_view word, long long& number);

}  // namespace zeltorav::oracle
