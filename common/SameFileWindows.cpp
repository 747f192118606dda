#include "common/FileHandle.h"
#include "common/SameFile.h"
#include "common/WindowsText.h"

#include <optional>
#include <utility>

#include <windows.h>

namespace zeltorav {

namespace {

// The volume and the file's index on it, which together name one file whatever path leads there.
std::optional<std::pair<DWORD, ULONGLONG>> identity(const std::string& path)
{
    // Backup semantics let the handle open a folder, and no access right is asked for.
    const FileHandle file(CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &information))
        return std::nullopt;
    return std::pair{information.dwVolumeSerialNumber,
                     (ULONGLONG{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

bool sameFile(const std::string& left, const std::string& right)
{
    const auto l = identity(left);
    return l && l == identity(right);
}

}  // namespace zeltorav
