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

// While alive beside an InterruptionGuard, a signal that the guard marks also calls react at once, from the
// signal handler: it may do only what is safe there, such as asking a database to cancel its command.
class SignalReaction {
public:
    using React = void (*)(void* context) noexcept;
    SignalReaction(React react, void* context);
    ~SignalReaction();
    SignalReaction(const SignalReaction&) = delete;
    SignalReaction& operator=(const SignalReaction&) = delete;

    void operator()() const noexcept { react_(context_); }

private:
    static void call(void* reaction) noexcept;

    React react_;
    void* context_;
};

}  // namespace zeltorav::cli
