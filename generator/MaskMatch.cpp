#include "generator/MaskMatch.h"

#include "common/AsciiCase.h"
#include "common/PathNames.h"
#include "common/Utf8.h"

#include <algorithm>

namespace zeltorav {

namespace {

// Length of the UTF-8 sequence starting at text[at]; a stray byte counts as one character.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    return std::max<std::size_t>(utf8::sequenceLength(text, at), 1);
}

// Name and mask are compared character by character, never byte by byte: a mask byte that is
// part of no character could otherwise match inside a name's character, and then a '*' further
// on would see a different split of the name than the backtracking below assumes.
bool sameCharacter(std::string_view name, std::size_t n, std::string_view mask, std::size_t m)
{
    const std::size_t length = characterLength(mask, m);
    if (length != characterLength(name, n))
        return false;
    if (length == 1)
        return upperCaseAscii(mask[m]) == upperCaseAscii(name[n]);
    return mask.substr(m, length) == name.substr(n, length);
}

// Glob matching with the classic single-backtrack scheme: linear for masks with one '*',
// at worst the product of the lengths, never exponential.
bool globMatch(std::string_view name, std::string_view mask)
{
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n += characterLength(name, n);
        } else if (m < mask.size() && sameCharacter(name, n, mask, m)) {
            m += characterLength(mask, m);
            n += characterLength(name, n);
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += characterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

SearchPattern splitPattern(std::string_view pattern)
{
    const std::string directory = directoryPart(pattern);
    return {directory.empty() ? std::string(".") : directory, fileNamePart(pattern)};
}

bool matchesMask(std::string_view name, std::string_view mask)
{
    if (mask.empty())
        return false;
    if (globMatch(name, mask))
        return true;
    constexpr std::string_view anyExtension = ".*";
    return mask.size() > anyExtension.size() && mask.ends_with(anyExtension)
           && globMatch(name, mask.substr(0, mask.size() - anyExtension.size()));
}

}  // namespace zeltorav
