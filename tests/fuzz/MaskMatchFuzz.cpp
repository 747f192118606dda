#include "generator/MaskMatch.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of one UTF-8 character at text[at]; a byte that starts no whole, well-formed one is one character.
std::size_t characterSize(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead >= 0xF0 && lead < 0xF8   ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC0 && lead < 0xE0 ? 2
                                                           : 1;
    if (at + size > text.size())
        return 1;
    for (std::size_t i = 1; i < size; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return size;
}

// Every way of matching tried, table by table: reached[n][m] tells whether mask[0, m) can match name[0, n).
bool globByTable(std::string_view name, std::string_view mask)
{
    std::vector<std::vector<char>> reached(name.size() + 1, std::vector<char>(mask.size() + 1, 0));
    reached[0][0] = 1;
    for (std::size_t n = 0; n <= name.size(); ++n) {
        for (std::size_t m = 0; m <= mask.size(); ++m) {
            if (!reached[n][m] || m == mask.size())
                continue;
            if (mask[m] == '*') {
                reached[n][m + 1] = 1;
                if (n < name.size())
                    reached[n + characterSize(name, n)][m] = 1;
            } else if (n < name.size() && mask[m] == '?') {
                reached[n + characterSize(name, n)][m + 1] = 1;
            } else if (n < name.size() && characterSize(mask, m) == characterSize(name, n)) {
                const std::size_t size = characterSize(name, n);
                const bool same = size == 1 ? foldAscii(mask[m]) == foldAscii(name[n])
                                            : mask.substr(m, size) == name.substr(n, size);
                if (same)
                    reached[n + size][m + size] = 1;
            }
        }
    }
    return reached[name.size()][mask.size()];
}

bool matchesByTable(std::string_view name, std::string_view mask)
{
    return !mask.empty()
           && (globByTable(name, mask)
               || (mask.size() > 2 && mask.ends_with(".*") && globByTable(name, mask.substr(0, mask.size() - 2))));
}

}  // namespace

// The input's first line is an entry name, the rest a mask. The mask matches just when a matcher that
// tries every way says so (bounded by the input size). "*" and "*.*" match every name; a name
// without wildcards matches itself in any ASCII case; a leading "*" never loses a match; a search
// pattern splits into its directory and mask without losing a byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [name, mask] = zeltorav::fuzz::splitAtFirstLine(input);

    if (!name.empty()) {
        check(matchesMask(name, "*"), "\"*\" does not match " + visible(name));
        check(matchesMask(name, "*.*"), "\"*.*\" does not match " + visible(name));
        if (name.find_first_of("*?") == std::string_view::npos) {
            check(matchesMask(name, name), visible(name) + " does not match itself");
            check(matchesMask(name, asciiUpperCase(name)), visible(name) + " does not match itself in upper case");
        }
    }
    check(matchesMask(name, mask) == matchesByTable(name, mask),
          visible(name) + " against " + visible(mask) + ": " + (matchesMask(name, mask) ? "matches" : "does not match")
              + ", which trying every way tells otherwise");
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
