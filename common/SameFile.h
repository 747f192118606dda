#pragma once

#include <string>

namespace zeltorav {

// True when both paths exist and lead to the same file or folder.
bool sameFile(const std::string& left, const std::string& right);

}  // namespace zeltorav
