#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeltorav {

// How the entries follow each other in the script: by name as NTFS lists them, or by the version number
// their names start with, as folders of migrations are meant to run.
enum class EntryOrder { Name, Version };

// NTFS orders names by their upper-cased form (ASCII letters only, so '_' sorts after them), and
// names equal that way by their bytes.
bool entryNameLess(std::string_view left, std::string_view right);

// By the version in the names (the first number in a name, with the numbers joined to it each by one '.'
// or '_', compared number by number: V2 before V10, V13 before V13.1; a name without one comes first),
// then as entryNameLess.
bool entryVersionLess(std::string_view left, std::string_view right);

// A listed name with the start of its upper-cased form packed into integers, so that most
// comparisons never touch the name's bytes.
struct OrderedName {
    std::uint64_t key[2];         // upper-cased bytes 0-15, big-endian, zero past the end
    const unsigned char* stored;  // see store()

    // Copies name to destination as two length bytes and the name's bytes; returns the bytes used.
    // Names longer than 255 bytes occur: NTFS allows 255 UTF-16 units.
    static std::size_t store(std::string_view name, unsigned char* destination);
    // Takes a name that store() wrote; the storage must outlive the result.
    static OrderedName of(const unsigned char* stored);

    std::string_view name() const
    {
        return {reinterpret_cast<const char*>(stored + 2), static_cast<std::size_t>(stored[0] | stored[1] << 8)};
    }
};

// The same order as entryNameLess on the names.
inline bool operator<(const OrderedName& left, const OrderedName& right)
{
    if (left.key[0] != right.key[0])
        return left.key[0] < right.key[0];
    if (left.key[1] != right.key[1])
        return left.key[1] < right.key[1];
    return entryNameLess(left.name(), right.name());
}

struct NameOrderLess {
    bool operator()(const OrderedName& left, const OrderedName& right) const { return left < right; }
};

struct VersionOrderLess {
    bool operator()(const OrderedName& left, const OrderedName& right) const
    {
        return entryVersionLess(left.name(), right.name());
    }
};

// Calls act with the comparison of the order, so that the sorts and searches are compiled for each and
// name order keeps its prefix keys.
template <typename Act>
decltype(auto) inEntryOrder(EntryOrder order, Act&& act)
{
    if (order == EntryOrder::Version)
        return act(VersionOrderLess{});
    return act(NameOrderLess{});
}

}  // namespace zeltorav
