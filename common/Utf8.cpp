#include "common/Utf8.h"

#include <algorithm>

namespace zeltorav::utf8 {

std::size_t characterCount(std::string_view text)
{
    return std::size_t(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace zeltorav::utf8
