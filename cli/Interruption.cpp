#include "cli/Interruption.h"

#include <atomic>
#include <cstring>
#include <string>

namespace zeltorav::cli {

namespace {

volatile std::sig_atomic_t signalReceived = 0;
std::atomic<const SignalReaction*> reaction = nullptr;
static_assert(std::atomic<const SignalReaction*>::is_always_lock_free, "the signal handler reads it");

extern "C" void recordSignal(int signalNumber)
{
    signalReceived = signalNumber;
    if (const SignalReaction* react = reaction.load())
        (*react)();
}

void install(int signalNumber, void (*handler)(int), struct sigaction& previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, &previous);
}

}  // namespace

Interrupted::Interrupted(int signalNumber)
    : std::runtime_error(std::string("The run was interrupted (") + strsignal(signalNumber)
                         + "); the script was not saved"),
      signalNumber_(signalNumber)
{
}

InterruptionGuard::InterruptionGuard()
{
    signalReceived = 0;
    install(SIGINT, recordSignal, previousInterrupt_);
    install(SIGTERM, recordSignal, previousTerminate_);
    install(SIGHUP, recordSignal, previousHangUp_);
    install(SIGPIPE, SIG_IGN, previousPipe_);
}

InterruptionGuard::~InterruptionGuard()
{
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
    sigaction(SIGPIPE, &previousPipe_, nullptr);
}

void InterruptionGuard::throwIfInterrupted()
{
    if (signalReceived != 0)
        throw Interrupted(signalReceived);
}

int InterruptionGuard::receivedSignal()
{
    return signalReceived;
}

SignalReaction::SignalReaction(React react, void* context) : react_(react), context_(context)
{
    reaction = this;
}

SignalReaction::~SignalReaction()
{
    reaction = nullptr;
}

}  // namespace zeltorav::cli
