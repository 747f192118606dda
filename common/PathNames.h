#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// A path's directory: everything up to and including its last '/', empty when it has none.
std::string directoryPart(std::string_view path);

// A path's file name: everything after its last '/'.
std::string fileNamePart(std::string_view path);

}  // namespace zeltorav
