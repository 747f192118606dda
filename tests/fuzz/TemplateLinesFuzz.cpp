#include "common/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using zeltorav::fuzz::check;
using zeltorav::fuzz::visible;

// Any bytes as a template file's text: its lines, each followed by CR LF, are the text with CR LF line
// ends, and splitting that again gives the same lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = zeltorav::splitLines(text);
    for (const auto& line : lines)
        check(line.find_first_of("\r\n") == std::string::npos, "a line holds a line break: " + visible(line));
    const std::string joined = zeltorav::fuzz::joinWithCrLf(lines);
    check(joined == zeltorav::fuzz::withCrLfLineEnds(text),
          "lines joined with CR LF " + visible(joined) + " differ from the text " + visible(text));
    check(zeltorav::splitLines(joined) == lines, "splitting the joined lines again changes them: " + visible(text));
    return 0;
}
