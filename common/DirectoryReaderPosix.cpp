/*
 * Lists a directory with readdir and packs the names, without terminators, into the caller's
 * block. An entry that no longer fits is held in pending and starts the next block, so no name is
 * lost between calls.
 */
#include "common/DirectoryReader.h"
#include "common/SystemError.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <dirent.h>

namespace zeltorav {

struct DirectoryReader::System {
    explicit System(DIR* opened) : directory(opened) {}
    ~System()
    {
        if (directory)
            closedir(directory);
    }
    // A copy would close the same directory twice.
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    DIR* directory;
    dirent* pending = nullptr;  // read, but too long for the block it was read into
};

DirectoryReader::DirectoryReader(const std::string& path) : path_(path)
{
    DIR* directory = opendir(path.c_str());
    const int error = errno;
    system_ = std::make_unique<System>(directory);
    if (!directory && error != ENOENT && error != ENOTDIR)
        throw std::runtime_error(systemErrorMessage("Cannot list the directory", path_, error));
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::missing() const
{
    return system_->directory == nullptr;
}

bool DirectoryReader::readBlock(char* block, std::vector<std::string_view>& names)
{
    names.clear();
    std::size_t used = 0;
    for (;;) {
        dirent* entry = system_->pending;
        system_->pending = nullptr;
        if (!entry) {
            // readdir returns null both at the end and on failure; only errno, cleared beforehand,
            // tells them apart.
            errno = 0;
            entry = readdir(system_->directory);
        }
        if (!entry) {
            if (errno != 0)
                throw std::runtime_error(systemErrorMessage("Cannot list the directory", path_, errno));
            break;
        }
        const std::size_t length = std::strlen(entry->d_name);
        if (used + length > blockSize) {
            // The entry stays valid until the next readdir on this directory, and the next call
            // uses it up before reading on. With 262140 bytes used, a 5-byte name would pass the
            // limit of 262144 and waits here.
            system_->pending = entry;
            break;
        }
        std::memcpy(block + used, entry->d_name, length);
        names.emplace_back(block + used, length);
        used += length;
    }
    return !names.empty();
}

}  // namespace zeltorav
