/*
 * Lists a directory with getdents64, one block at a time. The constructor leaves a negative
 * descriptor for a missing directory, and readBlock lets the kernel fill the caller's buffer and
 * returns views into it, which hold only until that buffer is reused.
 */
#include "common/DirectoryReader.h"
#include "common/FileDescriptor.h"
#include "common/SystemError.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zeltorav {

struct DirectoryReader::System {
    explicit System(int descriptor) : directory(descriptor) {}
    FileDescriptor directory;
};

DirectoryReader::DirectoryReader(const std::string& path) : path_(path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Saved at once, because the allocation below may change errno.
    const int error = errno;
    system_ = std::make_unique<System>(descriptor);
    if (descriptor < 0 && error != ENOENT && error != ENOTDIR)
        throw std::runtime_error(systemErrorMessage("Cannot list the directory", path_, error));
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::missing() const
{
    return system_->directory.get() < 0;
}

bool DirectoryReader::readBlock(char* block, std::vector<std::string_view>& names)
{
    names.clear();
    ssize_t size = 0;
    while ((size = getdents64(system_->directory.get(), block, blockSize)) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(systemErrorMessage("Cannot list the directory", path_, errno));
    }
    constexpr std::size_t nameOffset = offsetof(dirent64, d_name);
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        unsigned short recordLength = 0;
        // Copied out because a char buffer promises no alignment for a direct read.
        std::memcpy(&recordLength, block + at + offsetof(dirent64, d_reclen), sizeof recordLength);
        const char* name = block + at + nameOffset;
        // Records are padded after the name, so the terminator decides its length; the record's
        // end is only the upper bound.
        names.emplace_back(name, strnlen(name, recordLength - nameOffset));
        at += recordLength;
    }
    return size > 0;
}

}  // namespace zeltorav
