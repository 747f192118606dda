/*
 * Writes log lines to a C stream, flushing each at once on a terminal and otherwise from a
 * background thread that gathers lines for a short while. The appending threads and the writer
 * share the stream, unwritten_, closing_ and failure_ under mutex_. The writer has no caller to
 * throw to, so its failed flush is kept in failure_ and thrown by the next write or flush.
 */
#include "cli/StreamRunLog.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <pthread.h>
#include <unistd.h>

namespace zeltorav::cli {

namespace {

constexpr std::chrono::milliseconds writeDelay{100};

// Signals that stop the program are taken by the main thread, as they were before the writer existed.
void leaveStopSignalsToTheMainThread()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&signals, signalNumber);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

StreamRunLog::StreamRunLog(std::FILE* stream, bool quiet)
    : stream_(stream), terminal_(isatty(fileno(stream)) == 1), quiet_(quiet)
{
    if (!terminal_)
        writer_ = std::thread([this] {
            // The signal mask belongs to the calling thread, so the writer has to set its own.
            leaveStopSignalsToTheMainThread();
            writeOutWhileOpen();
        });
}

StreamRunLog::~StreamRunLog()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable())
        writer_.join();
    // The writer may return on closing_ with lines still buffered; they go out here.
    std::fflush(stream_);
}

void StreamRunLog::append(const std::string& line)
{
    appendOfKind(line, LineKind::Report);
}

void StreamRunLog::appendOfKind(const std::string& line, LineKind kind)
{
    if (!quiet_ || kind != LineKind::Report)
        write(line);
}

void StreamRunLog::write(const std::string& line)
{
    const std::lock_guard lock(mutex_);
    throwIfFailed();
    const bool written = std::fwrite(line.data(), 1, line.size(), stream_) == line.size()
                         && std::fputc('\n', stream_) != EOF;
    if (!written)
        failure_ = errno;
    else if (terminal_)
        flushLocked();
    else if (!unwritten_) {
        // Only the first unwritten line wakes the writer; later ones go out with the same flush.
        unwritten_ = true;
        wake_.notify_one();
    }
    throwIfFailed();
}

void StreamRunLog::flush()
{
    const std::lock_guard lock(mutex_);
    throwIfFailed();
    flushLocked();
    throwIfFailed();
}

void StreamRunLog::writeOutWhileOpen()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return unwritten_ || closing_; });
        if (closing_)
            return;
        // The wait releases mutex_, so lines appended meanwhile join this flush: lines at 0 and 60
        // ms both go out at about 100 ms. Closing cuts the wait short.
        wake_.wait_for(lock, writeDelay, [this] { return closing_; });
        flushLocked();
    }
}

void StreamRunLog::flushLocked()
{
    unwritten_ = false;
    if (std::fflush(stream_) != 0 && failure_ == 0)
        failure_ = errno;
}

void StreamRunLog::throwIfFailed() const
{
    // A log that cannot be delivered must not end in a successful exit status.
    if (failure_ != 0)
        throw std::runtime_error(std::string("Cannot write the run log: ") + std::strerror(failure_));
}

}  // namespace zeltorav::cli
