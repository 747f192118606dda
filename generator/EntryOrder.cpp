#include "generator/EntryOrder.h"

#include "common/AsciiCase.h"

#include <algorithm>
#include <optional>

namespace zeltorav {

namespace {

unsigned char upperAscii(char c)
{
    return static_cast<unsigned char>(upperCaseAscii(c));
}

// The numbers of a name's version, one after the other, each without its leading zeros.
class VersionNumbers {
public:
    explicit VersionNumbers(std::string_view name) : rest_(name)
    {
        while (!rest_.empty() && !isAsciiDigit(rest_.front()))
            rest_.remove_prefix(1);
    }

    std::optional<std::string_view> next()
    {
        if (rest_.empty())
            return std::nullopt;
        if (!first_) {
            // One '.' or '_' joins the next number; anything else ends the version.
            if (rest_.size() < 2 || (rest_[0] != '.' && rest_[0] != '_') || !isAsciiDigit(rest_[1]))
                return std::nullopt;
            rest_.remove_prefix(1);
        }
        first_ = false;
        const std::size_t end = std::min(rest_.size(), rest_.find_first_not_of("0123456789"));
        std::string_view number = rest_.substr(0, end);
        rest_.remove_prefix(end);
        number.remove_prefix(std::min(number.find_first_not_of('0'), number.size() - 1));
        return number;
    }

private:
    std::string_view rest_;
    bool first_ = true;
};

}  // namespace

bool entryVersionLess(std::string_view left, std::string_view right)
{
    VersionNumbers leftNumbers(left);
    VersionNumbers rightNumbers(right);
    for (;;) {
        const std::optional<std::string_view> l = leftNumbers.next();
        const std::optional<std::string_view> r = rightNumbers.next();
        if (!l || !r) {
            if (l.has_value() != r.has_value())
                return r.has_value();
            break;
        }
        // Without leading zeros, the shorter number is the smaller.
        if (l->size() != r->size())
            return l->size() < r->size();
        if (*l != *r)
            return *l < *r;
    }
    return entryNameLess(left, right);
}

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
