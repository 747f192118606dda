#pragma once

#include <unistd.h>

namespace zeltorav {

// An open file descriptor, closed when it goes; negative when the open failed (errno tells why).
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }

private:
    const int descriptor_;
};

}  // namespace zeltorav
