#pragma once

#include "common/AsciiCase.h"

// The bytes of SQL's words and of PostgreSQL's dollar-quote tags in every reading, for the lexer, the name
// escaping and the substitution variables alike. The bytes of UTF-8 characters count as letters in all of
// these databases.
namespace zeltorav::oracle {

// Letters, '_' and the bytes of UTF-8 characters: what a word or a tag starts with.
constexpr bool startsWord(char c)
{
    return isAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// What a dollar-quote tag goes on with, and what a name is made of that no reading takes apart.
constexpr bool continuesTag(char c)
{
    return startsWord(c) || isAsciiDigit(c);
}

// What goes on a word once started: letters, digits, '_', '$' and the bytes of UTF-8 characters; on Oracle '#'
// too. A q right after them is part of the word and starts no q-quote.
constexpr bool continuesWord(char c, bool hashInWords)
{
    return continuesTag(c) || c == '$' || (hashInWords && c == '#');
}

}  // namespace zeltorav::oracle
