#pragma once

#include <string_view>

namespace zeltorav::jobDefaults {

// What a run uses where the user gives nothing else: the window starts with these, batch mode falls back to them.
inline constexpr std::string_view dirPath = "./files/";
inline constexpr std::string_view filesMask = "*.*";
inline constexpr std::string_view outputPath = "./script.sql";

}  // namespace zeltorav::jobDefaults
