#include "common/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/NameSafety.h"

#include <cstddef>
#include <cstdint>

// The input's first line is an entry name; the rest a per-file block, after an opening block and a line of
// one NUL byte where there is such a line. Written where the block's placeholders stand, the name changes
// nothing of how any reading of SQL, or the runner, reads the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [name, rest] = zeltorav::fuzz::splitAtFirstLine(input);
    constexpr std::string_view separator("\n\0\n", 3);
    std::string_view opening;
    std::string_view blockText = rest;
    if (const std::size_t at = ("\n" + std::string(rest)).find(separator); at != std::string::npos) {
        opening = rest.substr(0, at);
        blockText = rest.substr(std::min(rest.size(), at + separator.size() - 1));
    }
    const std::string violation = zeltorav::testsupport::nameSafetyViolation(zeltorav::splitLines(blockText), name,
                                                                             zeltorav::splitLines(opening));
    zeltorav::fuzz::check(violation.empty(), zeltorav::fuzz::visible(name) + " in " + zeltorav::fuzz::visible(opening)
                                                 + " / " + zeltorav::fuzz::visible(blockText) + ": " + violation);
    return 0;
}
