#pragma once

#include <string>
#include <vector>

namespace zeltorav {

// One template's lines, without terminators. Lines are bytes in the system's 8-bit encoding.
using TemplateBlock = std::vector<std::string>;

}  // namespace zeltorav
