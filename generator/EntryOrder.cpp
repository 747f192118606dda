/*
 * Orders entry names without regard to ASCII case and packs each one into a form that sorts
 * quickly. The packed key must agree with entryNameLess, which decides whenever two keys are
 * equal.
 */
#include "generator/EntryOrder.h"

#include "common/AsciiCase.h"

#include <algorithm>

namespace zeltorav {

namespace {

unsigned char upperAscii(char c)
{
    return static_cast<unsigned char>(upperCaseAscii(c));
}

}  // namespace

bool entryNameLess(std::string_view left, std::string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto l = upperAscii(left[i]);
        const auto r = upperAscii(right[i]);
        if (l != r)
            return l < r;
    }
    // A prefix comes first: "ab" before "ABC".
    if (left.size() != right.size())
        return left.size() < right.size();
    return left < right;
}

std::size_t OrderedName::store(std::string_view name, unsigned char* destination)
{
    // Low byte first: a length of 300 is stored as 0x2C, 0x01.
    destination[0] = static_cast<unsigned char>(name.size() & 0xFF);
    destination[1] = static_cast<unsigned char>(name.size() >> 8);
    std::copy(name.begin(), name.end(), destination + 2);
    return name.size() + 2;
}

OrderedName OrderedName::of(const unsigned char* stored)
{
    OrderedName ordered{{0, 0}, stored};
    const std::string_view name = ordered.name();
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint64_t byte = i < name.size() ? upperAscii(name[i]) : 0;
        // "ab" gives key[0] = 0x4142000000000000; the zero padding puts shorter names first, as
        // entryNameLess does.
        ordered.key[i / 8] = ordered.key[i / 8] << 8 | byte;
    }
    return ordered;
}

}  // namespace zeltorav
