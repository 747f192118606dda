/*
 * Cuts an entry name at its last dot: "a.tar.gz" gives "a.tar" and "gz", "README" no extension.
 */
#include "generator/NameParts.h"

namespace zeltorav {

NameParts splitName(std::string_view entryName)
{
    const auto dot = entryName.rfind('.');
    if (dot == std::string_view::npos)
        return {entryName, entryName, {}};
    return {entryName, entryName.substr(0, dot), entryName.substr(dot + 1)};
}

}  // namespace zeltorav
