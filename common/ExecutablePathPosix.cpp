/*
 * Finds the program's file by resolving the link /proc/self/exe, so it depends on a mounted /proc.
 */
#include "common/ExecutablePath.h"

#include <stdexcept>
#include <system_error>

namespace zeltorav {

std::filesystem::path executablePath()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("Cannot find the program folder from /proc/self/exe: " + error.message());
    return executable;
}

}  // namespace zeltorav
