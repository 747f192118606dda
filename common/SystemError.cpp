/*
 * Builds messages such as "Cannot open a.txt: No such file or directory", the reason coming from
 * strerror.
 */
#include "common/SystemError.h"

#include <cstring>

namespace zeltorav {

std::string systemErrorMessage(const std::string& whatFailed, const std::string& path, int errorNumber)
{
    return whatFailed + " " + path + ": " + std::strerror(errorNumber);
}

}  // namespace zeltorav
