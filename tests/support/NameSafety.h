#pragma once

#include "generator/TemplateBlock.h"

#include <string>
#include <string_view>

namespace zeltorav::testsupport {

// What makes a name safe where a block's placeholders stand, checked from the outside: with the block
// expanded for the entry, each reading of SQL lexes the same tokens as with harmless words in the
// placeholders' places, but for the tokens that hold a placeholder, whose values (unescaped by that reading)
// hold the name's parts where the harmless words stood; a $tag$ body that holds one is compared as code
// again. The runner cuts the script into the same commands, of the same kinds. An entry the block refuses
// holds the property trivially. Returns why the property fails, or nothing when it holds.
std::string nameSafetyViolation(const TemplateBlock& block, std::string_view entryName);

}  // namespace zeltorav::testsupport
