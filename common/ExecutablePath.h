#pragma once

#include <filesystem>

namespace zeltorav {

// The running program's own file, as the system knows it; throws when the system does not say.
std::filesystem::path executablePath();

}  // namespace zeltorav
