#pragma once

#include <string_view>

namespace zeltorav {

// True for a path Windows takes as a device rather than a file: a reserved name such as NUL, CON or COM1
// in any folder and with any extension, or a path under \\.\ such as a named pipe.
bool isWindowsDevicePath(std::string_view path);

}  // namespace zeltorav
