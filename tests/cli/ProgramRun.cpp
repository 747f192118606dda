/*
 * Starts the program as a child process, gathers its standard output and standard error through
 * two pipes, and returns them with its exit status and peak memory. runProgram is runProgramAs
 * without a change of user. The parent reads both pipes as data arrives, because a child stuck on
 * one full pipe would not end while the parent waited on the other. The child is waited for once
 * both pipes have closed.
 */
#include "ProgramRun.h"

#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads at most one chunk, so the caller polls both pipes again before the next read. A count of 0
// means that no writer is left; a failed read ends the stream as well.
void drain(int descriptor, std::string& into, bool& open)
{
    char chunk[4096];
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count > 0)
        into.append(chunk, static_cast<std::size_t>(count));
    else
        open = false;
}

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory)
{
    return runProgramAs(std::nullopt, arguments, workingDirectory);
}

ProgramResult runProgramAs(const std::optional<ProgramUser>& user, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingDirectory)
{
    int out[2];
    int err[2];
    // Close-on-exec: a program a test starts meanwhile from another thread must not hold the pipes open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the
        // program while the original pipe ends close.
        dup2(devNull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // The groups have to change first: after setuid the process no longer has the right to
        // change them. The chdir below then runs as the new user, who must be able to enter the
        // directory.
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(126);
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        std::string program = ZELTORAV_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (auto& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit, unlike exit, does not flush buffers or run exit handlers copied from the test
        // process.
        _exit(127);
    }
    // While the parent held a write end open, its own reads would not see the end of the output.
    close(out[1]);
    close(err[1]);
    ProgramResult result;
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        poll(fds, 2, -1);
        // Any event counts, not just POLLIN: a pipe closed without further data reports POLLHUP,
        // and drain must then see its end.
        if (outOpen && fds[0].revents)
            drain(out[0], result.out, outOpen);
        if (errOpen && fds[1].revents)
            drain(err[0], result.err, errOpen);
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage {};
    // wait4 gives the usage of this one child, whereas getrusage would take in other children
    // already waited for.
    wait4(child, &status, 0, &usage);
    result.maxResidentKilobytes = usage.ru_maxrss;
    // A program ended by a signal has no exit status and is reported as -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Empty lines are kept, and a last line without '\n' counts too: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
