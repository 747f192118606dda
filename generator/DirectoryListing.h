#pragma once

#include "BuildScript.h"
#include "MaskMatch.h"

#include <set>
#include <string>
#include <vector>

namespace zeltorav {

// Names of the entries of pattern.directory that match pattern.mask, without "." and ".." and the
// excluded names, sorted with ASCII letter case ignored and ties in byte order.
// A directory that does not exist gives no names; one that cannot be read throws.
std::vector<std::string> listMatchingEntries(const SearchPattern& pattern, const std::set<std::string>& excluded,
                                             const ProgressReport& progress);

// The order users saw on the original file system.
bool entryNameLess(const std::string& left, const std::string& right);

}  // namespace zeltorav
