#pragma once

#include "common/StopRequests.h"

#include <stdexcept>

namespace zeltorav::cli {

// Thrown where a run notices that it was asked to stop; unwinding removes its temporary file.
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signalNumber);
    int signalNumber() const { return signalNumber_; }

private:
    int signalNumber_;
};

// While alive, Ctrl-C, SIGTERM and SIGHUP only mark the run as interrupted, and a closed pipe on
// standard output becomes a write error, so that the run can end through its own clean-up.
class InterruptionGuard {
public:
    InterruptionGuard() = default;
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

    // Throws Interrupted when a signal has arrived since the guard was made.
    static void throwIfInterrupted();
    // The signal that arrived while the last guard was alive, or 0.
    static int receivedSignal();

private:
    StopRequests requests_;
};

}  // namespace zeltorav::cli
