#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// A path's directory: everything up to and including its last separator, empty when it has none. The
// separator is '/', and on Windows also '\' and the ':' of a drive letter.
std::string directoryPart(std::string_view path);

// A path's file name: everything after its last separator.
std::string fileNamePart(std::string_view path);

}  // namespace zeltorav
