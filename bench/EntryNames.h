#pragma once

#include <cstdint>
#include <string>

namespace zeltorav::bench {

// The name of the index-th file of a benchmark directory, shaped like the names people keep: mixed case,
// digits, blanks, several dots, assorted extensions, some without any. The index is written out in every
// name, so no two names are alike, not even with letter case ignored, and none begins with a dot (ls -1
// would leave it out).
std::string entryName(std::uint64_t index);

}  // namespace zeltorav::bench
