#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// Reads a directory's entry names in large blocks, with the system's own call for it: getdents64 on
// Linux, FindFirstFileExW on Windows, readdir elsewhere. Names are UTF-8 on Windows and the bytes the
// file system keeps elsewhere; "." and ".." may be among them.
class DirectoryReader {
public:
    // Large reads cost the system no more per entry and leave the workers whole runs to sort.
    static constexpr std::size_t blockSize = 256 * 1024;

    // A directory that does not exist, or a path that is no directory, opens as missing; one that cannot
    // be read throws.
    explicit DirectoryReader(const std::string& path);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool missing() const;
    // Fills block, blockSize bytes, with the next entries and sets names to point into it; false once
    // every entry has been read.
    bool readBlock(char* block, std::vector<std::string_view>& names);

private:
    struct System;
    std::string path_;
    std::unique_ptr<System> system_;
};

}  // namespace zeltorav
