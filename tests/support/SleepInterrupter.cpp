/*
 * Polls the server's activity view from a background thread until a sleeping statement shows up,
 * then ends it in the chosen way. The thread starts in the constructor, and finish joins it before
 * passing on its result or its exception.
 */
#include "tests/support/SleepInterrupter.h"

#include <chrono>
#include <string>

namespace zeltorav::testsupport {

// The thread uses the other members at once, so thread_ must stay the last one declared, which
// makes it the last initialized.
SleepInterrupter::SleepInterrupter(PostgresServer& server, Way way)
    : server_(server), way_(way), thread_([this] { interrupt(); })
{
}

SleepInterrupter::~SleepInterrupter()
{
    if (thread_.joinable())
        thread_.join();
}

bool SleepInterrupter::finish()
{
    if (thread_.joinable())
        thread_.join();
    // The thread writes failure_ and interrupted_ without a lock; reading them is sound only after
    // the join.
    if (failure_)
        std::rethrow_exception(failure_);
    return interrupted_;
}

void SleepInterrupter::interrupt()
{
    try {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::string backend;
        while (backend.empty() && std::chrono::steady_clock::now() < deadline) {
            // This query's own text contains pg_sleep( too, so it has to leave out its own
            // backend.
            backend = server_.query("postgres",
                                    "SELECT pid FROM pg_stat_activity WHERE state = 'active' "
                                    "AND query LIKE '%pg_sleep(%' AND pid <> pg_backend_pid() LIMIT 1");
            if (backend.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (!backend.empty() && backend.back() == '\n')
            backend.pop_back();
        if (backend.empty())
            return;
        switch (way_) {
        case Way::TerminateBackend:
            server_.query("postgres", "SELECT pg_terminate_backend(" + backend + ", 10000)");
            break;
        case Way::StopFast: server_.stop("fast"); break;
        case Way::StopImmediate: server_.stop("immediate"); break;
        }
        interrupted_ = true;
    } catch (...) {
        // An exception that left the thread's function would terminate the whole test program.
        failure_ = std::current_exception();
    }
}

const char* nameOf(SleepInterrupter::Way way)
{
    switch (way) {
    case SleepInterrupter::Way::TerminateBackend: return "backend terminated";
    case SleepInterrupter::Way::StopFast: return "server stopped fast";
    case SleepInterrupter::Way::StopImmediate: return "server stopped immediately";
    }
    return "?";
}

}  // namespace zeltorav::testsupport
