#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// A directory search pattern split into the directory to list and the mask for its entries.
struct SearchPattern {
    std::string directory;  // the pattern up to and including its last '/', or "." without one
    std::string mask;
};

SearchPattern splitPattern(std::string_view pattern);

// Wildcard matching as on the original file system: '*' any run, '?' one UTF-8 character,
// ASCII case ignored, and a mask ending in ".*" also matches names without that suffix.
bool matchesMask(std::string_view name, std::string_view mask);

}  // namespace zeltorav
