#pragma once

#include "tests/support/PostgresServer.h"

#include <exception>
#include <thread>

namespace zeltorav::testsupport {

// Ends a running statement the way a failing database would: from a thread of its own it waits until
// another connection runs "SELECT pg_sleep(...)" on the server, then terminates that connection's backend
// or stops the server. Gives up after a minute, so a run that never gets there fails instead of waiting.
class SleepInterrupter {
public:
    enum class Way { TerminateBackend, StopFast, StopImmediate };

    SleepInterrupter(PostgresServer& server, Way way);
    ~SleepInterrupter();
    SleepInterrupter(const SleepInterrupter&) = delete;
    SleepInterrupter& operator=(const SleepInterrupter&) = delete;

    // Waits for the thread; true when it found the statement and ended it. Rethrows what went wrong in it.
    bool finish();

private:
    void interrupt();

    PostgresServer& server_;
    Way way_;
    bool interrupted_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

const char* nameOf(SleepInterrupter::Way way);

}  // namespace zeltorav::testsupport
