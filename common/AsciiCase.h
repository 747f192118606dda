#pragma once

namespace zeltorav {

// Only ASCII letters change case, and only ASCII letters and digits make the words of SQL's and the client
// commands' grammar: names and SQL text are bytes, and the bytes of UTF-8 characters, whatever the locale,
// stay as they are.
constexpr char upperCaseAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiAlphanumeric(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c);
}

}  // namespace zeltorav
