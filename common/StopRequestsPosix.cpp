/*
 * Turns SIGINT, SIGTERM and SIGHUP into a recorded number, followed by the shared reaction, and
 * ignores SIGPIPE. The constructor saves the earlier actions in Previous and the destructor puts
 * them back, so nested objects must end in reverse order. The recorded number outlives the object
 * until the next constructor clears it.
 */
#include "common/StopRequests.h"

#include <csignal>
#include <cstring>

namespace zeltorav {

namespace {

volatile std::sig_atomic_t signalReceived = 0;

extern "C" void recordSignal(int signalNumber)
{
    signalReceived = signalNumber;
    StopRequests::reactNow();
}

void install(int signalNumber, void (*handler)(int), struct sigaction& previous)
{
    // The zeroed flags leave out SA_RESTART, so a blocking call such as read may fail with EINTR
    // when a signal comes.
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, &previous);
}

}  // namespace

struct StopRequests::Previous {
    struct sigaction interrupt {};
    struct sigaction terminate {};
    struct sigaction hangUp {};
    struct sigaction pipe {};
};

StopRequests::StopRequests() : previous_(std::make_unique<Previous>())
{
    signalReceived = 0;
    install(SIGINT, recordSignal, previous_->interrupt);
    install(SIGTERM, recordSignal, previous_->terminate);
    install(SIGHUP, recordSignal, previous_->hangUp);
    install(SIGPIPE, SIG_IGN, previous_->pipe);
}

StopRequests::~StopRequests()
{
    sigaction(SIGINT, &previous_->interrupt, nullptr);
    sigaction(SIGTERM, &previous_->terminate, nullptr);
    sigaction(SIGHUP, &previous_->hangUp, nullptr);
    sigaction(SIGPIPE, &previous_->pipe, nullptr);
}

int StopRequests::received()
{
    return signalReceived;
}

std::string StopRequests::describe(int signalNumber)
{
    return strsignal(signalNumber);
}

}  // namespace zeltorav
