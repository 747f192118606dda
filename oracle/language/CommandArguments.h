#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// How a client command's arguments are split into words; each command's row names the one it reads by.
enum class Quoting {
    Bare,           // at blanks, quotes being text like any other: the word a command is told by
    SqlPlus,        // SQL*Plus's options: a word that starts with "..." is the text inside, blanks and all
    SqlPlusValues,  // DEFINE's, ACCEPT's, COLUMN's values: '...' or "..." at a word's start, the quote doubled inside
    Psql,           // psql: '...' anywhere in a word, '' for ' and \n, \t and \\ inside as in C
    SqliteShell,    // the sqlite3 shell: '...' and "..." anywhere in a word, the quote doubled inside
};

// The words of a command's arguments read so; a quote left open runs to the end.
std::vector<std::string> argumentWords(std::string_view arguments, Quoting quoting);

// The first of them; empty when there is none.
std::string firstArgumentWord(std::string_view arguments, Quoting quoting);

// The whole number the word is, if it is one (a sign allowed).
bool parseNumber(std::string_view word, long long& number);

}  // namespace zeltorav::oracle
