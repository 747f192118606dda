#pragma once

#include <string>

namespace zeltorav::cli {

// True when --out names the program's own standard output: "-", or a path that leads to the file
// standard output is open on, such as /dev/stdout, /proc/self/fd/1 or the file it was redirected to.
bool namesStandardOutput(const std::string& outputPath);

}  // namespace zeltorav::cli
