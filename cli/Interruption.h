#pragma once

#include <csignal>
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
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

    // Throws Interrupted when a signal has arrived since the guard was made.
    static void throwIfInterrupted();
    // The signal that arrived while the last guard was alive, or 0.
    static int receivedSignal();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
    struct sigaction previousPipe_ {};
};

}  // namespace zeltorav::cli
