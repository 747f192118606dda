#pragma once

#include <windows.h>

namespace zeltorav {

// A directory search of FindFirstFileExW, closed with FindClose when it goes.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    const HANDLE handle_;
};

}  // namespace zeltorav
