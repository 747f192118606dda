#include "FuzzCheck.h"
#include "MaskMatch.h"

#include <cstddef>
#include <cstdint>

using zeltorav::matchesMask;
using zeltorav::fuzz::check;
using zeltorav::fuzz::visible;

namespace {

std::string asciiUpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

// The input's first line is an entry name, the rest a mask. "*" and "*.*" match every name; a name
// without wildcards matches itself in any ASCII case; a leading "*" never loses a match; a search
// pattern splits into its directory and mask without losing a byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view name = input.substr(0, lineEnd);
    const std::string_view mask = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    if (!name.empty()) {
        check(matchesMask(name, "*"), "\"*\" does not match " + visible(name));
        check(matchesMask(name, "*.*"), "\"*.*\" does not match " + visible(name));
        if (name.find_first_of("*?") == std::string_view::npos) {
            check(matchesMask(name, name), visible(name) + " does not match itself");
            check(matchesMask(name, asciiUpperCase(name)), visible(name) + " does not match itself in upper case");
        }
    }
    if (matchesMask(name, mask))
        check(matchesMask(name, "*" + std::string(mask)),
              visible(name) + " matches " + visible(mask) + " but not with a leading \"*\"");

    const auto pattern = zeltorav::splitPattern(input);
    if (input.find('/') != std::string_view::npos) {
        check(pattern.directory + pattern.mask == input, "the pattern " + visible(input) + " loses bytes when split");
        check(pattern.mask.find('/') == std::string::npos, "the mask of " + visible(input) + " holds a '/'");
    } else {
        check(pattern.directory == "." && pattern.mask == input, "a pattern without '/' is not a mask in \".\"");
    }
    return 0;
}
