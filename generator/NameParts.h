#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

struct NameParts {
    std::string fullName;
    std::string baseName;   // text before the last dot
    std::string extension;  // text after the last dot, without the dot
};

NameParts splitName(std::string_view entryName);

}  // namespace zeltorav
