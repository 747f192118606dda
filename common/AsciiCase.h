#pragma once

namespace zeltorav {

// Only ASCII letters change case: names and SQL text are bytes, and the bytes of UTF-8 characters,
// whatever the locale, stay as they are.
constexpr char upperCaseAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace zeltorav
