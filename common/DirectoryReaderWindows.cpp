#include "common/DirectoryReader.h"
#include "common/FindHandle.h"
#include "common/WindowsError.h"
#include "common/WindowsText.h"

#include <cstring>
#include <stdexcept>

#include <windows.h>

namespace zeltorav {

namespace {

// A folder path, "C:" or "\\server\share\" already ends where a name can follow.
std::wstring searchPattern(const std::string& path)
{
    std::wstring pattern = widePath(path);
    if (!pattern.empty() && !pattern.ends_with(L'\\') && !pattern.ends_with(L'/') && !pattern.ends_with(L':'))
        pattern.push_back(L'\\');
    return pattern + L'*';
}

}  // namespace

struct DirectoryReader::System {
    explicit System(HANDLE handle) : search(handle) {}
    FindHandle search;
    WIN32_FIND_DATAW found{};
    bool pending = false;  // found holds an entry not handed out yet
};

DirectoryReader::DirectoryReader(const std::string& path) : path_(path)
{
    WIN32_FIND_DATAW found{};
    // The large fetch asks the file system for many entries per call, and the basic level leaves out the
    // short 8.3 names nobody here reads.
    const HANDLE handle = FindFirstFileExW(searchPattern(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    const DWORD error = GetLastError();
    system_ = std::make_unique<System>(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        system_->found = found;
        system_->pending = true;
        return;
    }
    // An empty drive's root has not even "." to find; like a missing folder, it gives no names.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY
        && error != ERROR_INVALID_NAME)
        throw std::runtime_error(windowsErrorMessage("Cannot list the directory", path_, error));
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::missing() const
{
    return system_->search.get() == INVALID_HANDLE_VALUE;
}

bool DirectoryReader::readBlock(char* block, std::vector<std::string_view>& names)
{
    names.clear();
    std::size_t used = 0;
    while (system_->pending) {
        const std::string name = utf8FromWide(system_->found.cFileName);
        if (used + name.size() > blockSize)
            break;
        std::memcpy(block + used, name.data(), name.size());
        names.emplace_back(block + used, name.size());
        used += name.size();
        if (!FindNextFileW(system_->search.get(), &system_->found)) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_FILES)
                throw std::runtime_error(windowsErrorMessage("Cannot list the directory", path_, error));
            system_->pending = false;
        }
    }
    return !names.empty();
}

}  // namespace zeltorav
