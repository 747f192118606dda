#pragma once

#include <string>

namespace zeltorav {

// "what failed" + path + the system's reason for errno, as one message a user can act on.
std::string systemErrorMessage(const std::string& whatFailed, const std::string& path, int errorNumber);

}  // namespace zeltorav
