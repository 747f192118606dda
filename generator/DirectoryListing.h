#pragma once

#include "generator/EntryOrder.h"
#include "generator/MaskMatch.h"
#include "generator/RunProgress.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// Names from one read of the directory, sorted in entry order, with the bytes they point into.
struct NameRun {
    std::unique_ptr<unsigned char[]> storage;
    std::vector<OrderedName> names;
};

// The matching entries of a directory: each run sorted on its own in the order, together every entry once.
struct ListedNames {
    EntryOrder order = EntryOrder::Name;
    std::deque<NameRun> runs;
    std::size_t count = 0;
};

// True for a name the listing leaves out; called from several threads at once.
using ExcludedName = std::function<bool(std::string_view name)>;

// The entries of pattern.directory that match pattern.mask, without "." and ".." and the
// excluded names. A directory that does not exist gives no names; one that cannot be read throws.
ListedNames listMatchingEntries(const SearchPattern& pattern, EntryOrder order, const ExcludedName& excluded,
                                const ProgressReport& progress);

}  // namespace zeltorav
