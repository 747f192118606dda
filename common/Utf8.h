#pragma once

#include <cstddef>
#include <string_view>

namespace zeltorav::utf8 {

// The characters of UTF-8 text, as a server counts positions in it: every byte that does not continue a
// sequence starts one.
std::size_t characterCount(std::string_view text);

}  // namespace zeltorav::utf8
