#pragma once

#include "generator/TemplateBlock.h"

#include <string>
#include <string_view>

namespace zeltorav::testsupport {

// What makes a name safe where a block's placeholders stand, checked from the outside: with the opening
// block and then the block expanded for the entry twice, each reading of SQL lexes the same tokens as with
// harmless words in the placeholders' places, but for the tokens that hold a placeholder, whose values
// (unescaped by that reading) hold the name's parts where the harmless words stood; a $tag$ body that holds
// one is compared as code again. The runner cuts the script into the same commands, of the same kinds, with
// the same data for a COPY (read as its text or CSV format reads them); a line of another client's own
// stays SQL that opens nothing and ends no statement. All that with SQL*Plus's variables replaced as the
// runner replaces them, and where a line may change the prefix in a way the lines do not tell (an include,
// SET DEFINE with a variable defined elsewhere), for every prefix it may set. An entry the block refuses
// holds the property trivially. Returns why the property fails, or nothing when it holds.
std::string nameSafetyViolation(const TemplateBlock& block, std::string_view entryName,
                                const TemplateBlock& opening = {});

}  // namespace zeltorav::testsupport
