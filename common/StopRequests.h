#pragma once

#include <memory>
#include <string>

namespace zeltorav {

// While alive, the system's requests that a console program stop only mark that one came, so that the
// program can end through its own clean-up: on POSIX Ctrl-C, SIGTERM and SIGHUP, with a closed pipe on
// standard output then a write error rather than SIGPIPE; on Windows Ctrl-C and Ctrl-Break through
// SetConsoleCtrlHandler, and the console being closed, the user logging off or the system shutting down.
class StopRequests {
public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // The signal number of the latest request while the last StopRequests was alive, or 0. On Windows it
    // is SIGINT for Ctrl-C, SIGBREAK for Ctrl-Break and SIGTERM for the others.
    static int received();
    // What the request was, for a message such as "The run was interrupted (Interrupt)".
    static std::string describe(int signalNumber);

    // What also happens at once when a request comes, in the handler (on Windows on the handler's own
    // thread): only what is safe there, such as asking a database to cancel its command; nullptr for nothing.
    using Reaction = void (*)(void* context) noexcept;
    static void reactWith(Reaction reaction, void* context);
    // For the handlers: carries out the reaction, if there is one.
    static void reactNow() noexcept;

private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

}  // namespace zeltorav
