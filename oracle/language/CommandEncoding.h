#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong forms,
// surrogates, code points past U+10FFFF and cut-off sequences included), or nothing when all of it decodes.
std::optional<std::size_t> firstInvalidUtf8Byte(std::string_view text);

// Why the command cannot go to the database unaltered, naming the script line and byte of the first bad
// byte; nothing when the text it sends decodes. The byte is counted from the start of the line, or from
// where the command starts when an earlier command ends on the same line.
std::optional<std::string> undecodableCommandMessage(const ScriptCommand& command);

}  // namespace zeltorav::oracle
