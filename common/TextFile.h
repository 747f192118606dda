#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// The whole file's bytes. Throws std::runtime_error with cannotOpen or cannotRead, the path and the
// system's reason.
std::string readFileBytes(const std::string& path, const std::string& cannotOpen, const std::string& cannotRead);

// The text after the UTF-8 byte-order mark it starts with, or all of it without one.
std::string_view withoutByteOrderMark(std::string_view text);

// Text cut into lines at CR LF, a lone CR and a lone LF; a line break at the very end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace zeltorav
