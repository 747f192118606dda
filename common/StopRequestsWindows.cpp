#include "common/StopRequests.h"

#include <atomic>
#include <csignal>

#include <windows.h>

namespace zeltorav {

namespace {

// The handler runs on a thread the system starts for it, so the mark is an atomic.
std::atomic<int> signalReceived = 0;

BOOL WINAPI recordRequest(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: signalReceived = SIGINT; break;
    case CTRL_BREAK_EVENT: signalReceived = SIGBREAK; break;
    // The system ends the process once the handler returns from these, so the clean-up has only the
    // moment until then.
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signalReceived = SIGTERM; break;
    default: return FALSE;
    }
    StopRequests::reactNow();
    return TRUE;
}

}  // namespace

struct StopRequests::Previous {};

StopRequests::StopRequests()
{
    signalReceived = 0;
    SetConsoleCtrlHandler(recordRequest, TRUE);
}

StopRequests::~StopRequests()
{
    SetConsoleCtrlHandler(recordRequest, FALSE);
}

int StopRequests::received()
{
    return signalReceived;
}

std::string StopRequests::describe(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return "Ctrl-C";
    case SIGBREAK: return "Ctrl-Break";
    default: return "the console was closed or the session ended";
    }
}

}  // namespace zeltorav
