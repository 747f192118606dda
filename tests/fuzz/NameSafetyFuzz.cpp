#include "common/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/NameSafety.h"

#include <cstddef>
#include <cstdint>

// The input's first line is an entry name, the rest a per-file block. Written where the block's placeholders
// stand, the name changes nothing of how any reading of SQL, or the runner, reads the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [name, blockText] = zeltorav::fuzz::splitAtFirstLine(input);
    const std::string violation = zeltorav::testsupport::nameSafetyViolation(zeltorav::splitLines(blockText), name);
    zeltorav::fuzz::check(violation.empty(), zeltorav::fuzz::visible(name) + " in " + zeltorav::fuzz::visible(blockText)
                                                 + ": " + violation);
    return 0;
}
