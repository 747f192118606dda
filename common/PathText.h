#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zeltorav {

// Paths travel through the program as UTF-8 text; these cross to and from std::filesystem without the
// system's narrow code page, which on Windows is no UTF-8.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Text(const std::filesystem::path& path);

}  // namespace zeltorav
