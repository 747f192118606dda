#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// Windows keeps names in UTF-16; the program keeps them in UTF-8.
std::wstring wideText(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

// The path as the wide calls take it: paths too long for MAX_PATH get the \\?\ prefix, which lifts the
// limit but also the system's own tidying, so they are made full and use '\' first.
std::wstring widePath(const std::string& path);

}  // namespace zeltorav
