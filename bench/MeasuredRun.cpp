#include "MeasuredRun.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zeltorav::bench {

namespace {

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

void openNullAs(int descriptor, int flags)
{
    const int opened = open("/dev/null", flags);
    if (opened < 0 || (opened != descriptor && dup2(opened, descriptor) < 0))
        _exit(126);
    if (opened != descriptor)
        close(opened);
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeShell(char* const arguments[])
{
    openNullAs(STDIN_FILENO, O_RDONLY);
    openNullAs(STDOUT_FILENO, O_WRONLY);
    execve(arguments[0], arguments, environ);
    _exit(127);
}

}  // namespace

Usage runMeasured(const std::string& shellCommand)
{
    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string command = shellCommand;
    char* const arguments[] = {shell, option, command.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    // fork, not posix_spawn: the kernel counts the memory a child had before exec into its peak, and a
    // forked child holds only the writable pages of this small program, not all of its mapped libraries.
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("Cannot start /bin/sh for `" + shellCommand + "`: " + std::strerror(errno));
    if (child == 0)
        becomeShell(arguments);
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do
        waited = wait4(child, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    if (waited < 0)
        throw std::runtime_error("Cannot wait for `" + shellCommand + "`: " + std::strerror(errno));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                                  : "was ended by signal " + std::to_string(WTERMSIG(status));
        throw std::runtime_error("`" + shellCommand + "` " + how);
    }
    // The kernel adds the children a process has waited for into what wait4 reports for it, and keeps the
    // largest resident size among them.
    return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            usage.ru_maxrss};
}

}  // namespace zeltorav::bench
