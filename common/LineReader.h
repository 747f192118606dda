#pragma once

#include "common/FileDescriptor.h"

#include <cstddef>
#include <string>

namespace zeltorav {

// The lines of a regular file, read a block at a time and cut as splitLines cuts them, after the byte-order
// mark the file may start with: memory holds one block and the longest line, whatever the file's size.
class LineReader {
public:
    // Throws std::runtime_error with cannotOpen, the path and the reason, also when the path names something
    // other than a regular file, such as a device, a FIFO or a folder.
    LineReader(const std::string& path, const std::string& cannotOpen, const std::string& cannotRead);

    // The next line without its line break, valid until the next call; nullptr after the last one. Throws
    // std::runtime_error with cannotRead, the path and the system's reason.
    const std::string* nextLine();

private:
    // Appends the next block to what is unread; false at the end of the file.
    bool readBlock();
    void dropByteOrderMark();

    std::string path_;
    std::string cannotRead_;
    FileDescriptor file_;
    std::string buffer_;
    std::size_t position_ = 0;  // where the unread part of buffer_ begins
    bool started_ = false;
    bool atEnd_ = false;
    std::string line_;
};

}  // namespace zeltorav
