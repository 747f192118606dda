#pragma once

#include <string_view>

namespace zeltorav {

// Views into one entry name, which must outlive them.
struct NameParts {
    std::string_view fullName;
    std::string_view baseName;   // text before the last dot
    std::string_view extension;  // text after the last dot, without the dot
};

NameParts splitName(std::string_view entryName);

}  // namespace zeltorav
