#include "common/ExecutablePath.h"
#include "common/WindowsError.h"

#include <stdexcept>
#include <string>

#include <windows.h>

namespace zeltorav {

std::filesystem::path executablePath()
{
    // The call cuts the path to the buffer it is given and says so only by filling it: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw std::runtime_error(
                windowsErrorMessage("Cannot find the program folder from", "GetModuleFileNameW", GetLastError()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace zeltorav
