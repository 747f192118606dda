#pragma once

#include "generator/RunProgress.h"

#include <chrono>

namespace zeltorav::cli {

// Shows how far a long run has got on standard error, when that is a terminal and the run
// has lasted more than a second.
class TerminalProgress {
public:
    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void report(const RunProgress& progress);

private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace zeltorav::cli
