#pragma once

#include <string>

namespace zeltorav {

// "what failed" + path + the system's own words for a GetLastError code.
std::string windowsErrorMessage(const std::string& whatFailed, const std::string& path, unsigned long errorCode);

}  // namespace zeltorav
