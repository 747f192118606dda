#include "common/PathNames.h"

namespace zeltorav {

namespace {

// On Windows '\' separates too, and a drive's "C:" ends where a name can follow; elsewhere both are
// characters a name may hold.
#ifdef _WIN32
constexpr std::string_view separators = "/\\:";
#else
constexpr std::string_view separators = "/";
#endif

}  // namespace

std::string directoryPart(std::string_view path)
{
    const auto slash = path.find_last_of(separators);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string fileNamePart(std::string_view path)
{
    const auto slash = path.find_last_of(separators);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zeltorav
