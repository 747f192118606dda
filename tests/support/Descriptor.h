/*
 * Gives each file descriptor a single owner: a move takes the number over and leaves -1 behind, so
 * that the destructors do not close it twice.
 */
#pragma once

#include <utility>

#include <unistd.h>

namespace zeltorav::testsupport {

// A file descriptor, closed when this goes.
class Descriptor {
public:
    explicit Descriptor(int handle = -1) : handle_(handle) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // The descriptor held so far must go first: overwriting its number would leak it.
        close();
        handle_ = std::exchange(other.handle_, -1);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return handle_; }
    bool open() const { return handle_ >= 0; }
    void close()
    {
        if (handle_ >= 0)
            ::close(handle_);
        handle_ = -1;
    }

private:
    int handle_;
};

}  // namespace zeltorav::testsupport
