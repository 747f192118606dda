#pragma once

#include "generator/RunProgress.h"

#include <chrono>

namespace zeltorav::cli {

// Shows how far a long run has got on standard error, when that is a terminal and the run
// has lasted more than a second.
class TerminalProgress {
public:
    // Shows nothing unless wanted.
    explicit TerminalProgress(bool wanted = true);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void report(const RunProgress& progress);
    // The commands of a script run so far, the failed ones, and how many a second.
    void reportCommands(int commandsRun, int commandsFailed);

private:
    bool due();

    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace zeltorav::cli
