#pragma once

#include <windows.h>

namespace zeltorav {

// A file handle of CreateFileW, closed with CloseHandle when it goes unless it was borrowed.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle, bool owned = true) : handle_(handle), owned_(owned) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes the handle now; false with GetLastError set when closing failed.
    bool reset()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || !owned_ || CloseHandle(handle);
    }
    void take(HANDLE handle, bool owned = true)
    {
        reset();
        handle_ = handle;
        owned_ = owned;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool owned_ = true;
};

}  // namespace zeltorav
