#include "NameParts.h"

namespace zeltorav {

NameParts splitName(std::string_view entryName)
{
    NameParts parts{std::string(entryName), std::string(entryName), {}};
    if (const auto dot = entryName.rfind('.'); dot != std::string_view::npos) {
        parts.baseName.assign(entryName.substr(0, dot));
        parts.extension.assign(entryName.substr(dot + 1));
    }
    return parts;
}

}  // namespace zeltorav
