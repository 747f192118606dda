#pragma once

#include "common/RunLog.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace zeltorav::cli {

// Lines go out on a terminal the moment they are appended, elsewhere (a pipe, a file) at most a tenth of
// a second later, together with the lines appended meanwhile: a pipe reader still sees the run as it
// happens, also while one command takes long, and a run of many short commands is not slowed down by a
// write for every line.
//
// A quiet log keeps only the errors, what the script or the server has to show, and the summary.
class StreamRunLog : public RunLog {
public:
    explicit StreamRunLog(std::FILE* stream, bool quiet = false);
    // Writes out what is left; a failure then is no longer reported.
    ~StreamRunLog() override;
    StreamRunLog(const StreamRunLog&) = delete;
    StreamRunLog& operator=(const StreamRunLog&) = delete;

    // Throws std::runtime_error when the log cannot be written, also for lines appended before.
    void append(const std::string& line) override;
    void appendOfKind(const std::string& line, LineKind kind) override;
    // Writes out every line appended so far; throws as append does.
    void flush();

private:
    void writeOutWhileOpen();
    void flushLocked();
    void throwIfFailed() const;

    void write(const std::string& line);

    std::FILE* stream_;
    bool terminal_;
    bool quiet_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool unwritten_ = false;
    bool closing_ = false;
    int failure_ = 0;  // errno of the write that failed
    std::thread writer_;
};

}  // namespace zeltorav::cli
