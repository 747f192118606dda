#pragma once

#include "generator/BlockTemplate.h"
#include "generator/NameParts.h"

#include <string>
#include <string_view>

namespace zeltorav::testsupport {

// One template line expanded for one entry, without a terminator: a block of that line alone.
inline std::string expandLine(std::string_view line, const NameParts& parts)
{
    BlockTemplate block;
    block.appendLine(line, {});
    std::string out;
    block.expandInto(parts, out);
    return out;
}

}  // namespace zeltorav::testsupport
