#include "EntryNames.h"

#include <array>
#include <string_view>

namespace zeltorav::bench {

namespace {

// No stem holds a digit, so the index in a name can always be found again.
constexpr std::array<std::string_view, 10> stems = {"Report", "IMG",           "invoice", "Scan",   "photo",
                                                    "Backup", "meeting-Notes", "DATA",    "readme", "Budget Q"};
constexpr std::array<std::string_view, 3> separators = {"-", "_", " "};
constexpr std::array<std::string_view, 11> extensions = {".txt", ".CSV",  ".tar.gz", ".Jpg",   ".pdf",          ".sql",
                                                         "",     ".docx", ".json",   ".log.1", ".v2.final.xlsx"};

}  // namespace

std::string entryName(std::uint64_t index)
{
    // Scrambled, so that the listing order of the directory is not the sorted order.
    const std::uint64_t mix = index * 0x9E3779B97F4A7C15ull >> 32;
    std::string name(stems[mix % stems.size()]);
    name += separators[(mix >> 8) % separators.size()];
    name += std::to_string(index);
    name += extensions[(mix >> 16) % extensions.size()];
    return name;
}

}  // namespace zeltorav::bench
