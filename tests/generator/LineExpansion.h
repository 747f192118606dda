#pragma once

#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"

#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::testsupport {

// One template line expanded for one entry, without a terminator: a block of that line alone. Nothing
// when the entry is refused.
inline std::optional<std::string> expandLine(std::string_view line, const NameParts& parts)
{
    const BlockTemplate block({std::string(line)}, "");
    std::string out;
    if (!block.expandInto(parts, out))
        return std::nullopt;
    return out;
}

}  // namespace zeltorav::testsupport
