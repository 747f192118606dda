/*
 * Starts a program with fork and execve and gathers its output through two pipes. The constructor
 * prepares paths, arguments and environment in the parent, then forks. After that collect() is the
 * one reader of both pipes, appending to result_, and reap() is the one place that sets ended_,
 * which guards the process id against use after the child is gone. The public methods combine
 * these two, so text that one call reads is there for the next.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zeltorav::testsupport {
namespace {

std::string commandLine(const std::vector<std::string>& command)
{
    std::string text;
    for (const std::string& argument : command)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

// Done by hand because execve does not search PATH. A name with a slash is returned unchecked, so
// a wrong one shows only as exit status 127.
std::filesystem::path programPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry, as in "/usr/bin::/bin", stands for the current folder.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("Cannot start " + program + ": it is on no folder of PATH");
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::size_t equals = entry.find('=');
        bool replaced = false;
        // The comparison includes the '=', so a change "PATH=/x" replaces "PATH=/bin" but leaves
        // "PATHS=1" alone.
        for (const std::string& change : changes)
            replaced = replaced || (equals != std::string::npos && change.starts_with(entry.substr(0, equals + 1)));
        if (!replaced)
            variables.push_back(entry);
    }
    variables.insert(variables.end(), changes.begin(), changes.end());
    return variables;
}

// The pointers lead into texts, which must outlive them and stay unchanged. The null at the end is
// how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    Descriptor readEnd;
    Descriptor writeEnd;
};

Pipe makePipe()
{
    // Close-on-exec: a program started meanwhile from another thread must not hold the pipe open.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("Cannot make a pipe: " + std::string(std::strerror(errno)));
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const ProgramOptions& options)
{
    if (command.empty())
        throw std::invalid_argument("ChildProcess needs a program to run");
    const std::string program = programPath(command.front()).string();
    std::vector<std::string> arguments = command;
    std::vector<std::string> variables = environmentWith(options.environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(variables);
    const std::string cannotStart = "cannot start " + commandLine(command) + "\n";
    const std::string folder = options.workingDirectory.string();
    const std::optional<ProgramUser> user = options.user;

    const Descriptor noInput(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (noInput.get() < 0)
        throw std::runtime_error("Cannot open /dev/null: " + std::string(std::strerror(errno)));
    Pipe out = makePipe();
    Pipe err = makePipe();
    pid_ = fork();
    if (pid_ == 0) {
        // The copies dup2 makes do not carry close-on-exec, so they survive execve while the
        // original pipe ends vanish.
        dup2(noInput.get(), STDIN_FILENO);
        dup2(out.writeEnd.get(), STDOUT_FILENO);
        dup2(err.writeEnd.get(), STDERR_FILENO);
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(126);
        // execve returns only when it fails, so both a bad folder and a failed start reach the
        // message below, which the parent reads as standard error.
        if (folder.empty() || chdir(folder.c_str()) == 0)
            execve(program.c_str(), argv.data(), envp.data());
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, cannotStart.data(), cannotStart.size());
        // _exit, not exit: the child holds a copy of the test's exit handlers and unflushed
        // buffers, which must not run or be written twice.
        _exit(127);
    }
    if (pid_ < 0)
        throw std::runtime_error("Cannot start " + commandLine(command) + ": " + std::strerror(errno));
    // Only the read ends are kept. A pipe reports its end only when no process holds its write
    // end, so a copy kept here would make wait() hang.
    out_ = std::move(out.readEnd);
    err_ = std::move(err.readEnd);
}

ChildProcess::~ChildProcess()
{
    // A constructor that threw never gets here, so pid_ is a real child and not -1, which kill
    // would take for every process it may signal. The blocking reap leaves no zombie.
    if (!ended_) {
        kill(pid_, SIGKILL);
        reap(0);
    }
}

void ChildProcess::signal(int number)
{
    // Once reaped, the process id may already name another process.
    if (!ended_)
        kill(pid_, number);
}

bool ChildProcess::running()
{
    // Reading keeps a chatty child from stopping on a full pipe while the test polls.
    collect(0);
    if (!ended_)
        reap(WNOHANG);
    return !ended_;
}

// The kernel ends each argument with a NUL, so empty arguments are kept. A child that has ended
// has no command line left, and the list is empty.
std::vector<std::string> ChildProcess::processListArguments() const
{
    std::ifstream file("/proc/" + std::to_string(pid_) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

std::optional<std::string> ChildProcess::nextLine(int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string& out = result_.out;
    for (;;) {
        // scannedForLine_ marks the part already searched. With "ab" read it becomes 2; when
        // "c\nd" follows, the search starts at 2, finds the '\n' at 3, returns "abc" and leaves
        // "d".
        const std::size_t end = out.find('\n', scannedForLine_);
        if (end != std::string::npos) {
            std::string line = out.substr(0, end);
            out.erase(0, end + 1);
            scannedForLine_ = 0;
            return line;
        }
        scannedForLine_ = out.size();
        // Text after the last '\n' is not returned as a line; it stays in result_.out.
        if (!out_.open())
            return std::nullopt;
        int left = -1;
        // A time that has run out must return here, since poll would take a negative number as no
        // limit. With waitMs 0 only text already collected is searched.
        if (waitMs >= 0) {
            const auto remaining =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (remaining.count() <= 0)
                return std::nullopt;
            left = static_cast<int>(remaining.count());
        }
        // This may bring only standard error or part of a line, hence the loop.
        collect(left);
    }
}

void ChildProcess::feedPipe(const std::filesystem::path& pipe, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int descriptor = -1;
    // Opening a pipe without a reader fails at once when not blocking, so the program's end is noticed.
    while ((descriptor = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        // ENXIO means that no reader has opened the pipe yet; waiting would not cure other errors.
        if (errno != ENXIO)
            throw std::runtime_error("cannot open " + pipe.string() + ": " + std::strerror(errno));
        if (!running())
            throw std::runtime_error("the program ended before it read " + pipe.string() + ":\n" + output());
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the program did not read " + pipe.string() + " within a minute:\n" + output());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Clears O_NONBLOCK, so that a text larger than the pipe's buffer waits for the reader instead
    // of being cut short.
    fcntl(descriptor, F_SETFL, 0);
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(descriptor);
    if (!written)
        throw std::runtime_error("cannot write into " + pipe.string());
}

std::string ChildProcess::output()
{
    collect(0);
    return result_.output();
}

const ProgramResult& ChildProcess::wait()
{
    // Reading comes before reaping: a child blocked on a full pipe would never end. A process that
    // inherited the pipes from the child also keeps this loop waiting until it closes them.
    while (out_.open() || err_.open())
        collect(-1);
    if (!ended_)
        reap(0);
    return result_;
}

// With waitMs -1 at least one pipe must be open, or poll would wait without end; wait() and
// nextLine() check this first. A signal that interrupts poll starts the wait afresh.
void ChildProcess::collect(int waitMs)
{
    for (;;) {
        pollfd pipes[2] = {{out_.get(), POLLIN, 0}, {err_.get(), POLLIN, 0}};
        const int ready = poll(pipes, 2, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        std::string* texts[2] = {&result_.out, &result_.err};
        Descriptor* descriptors[2] = {&out_, &err_};
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor, which is how a closed pipe is left out. Any
            // event leads to a read, not just POLLIN, because the end of a pipe may be reported as
            // POLLHUP alone; the read then gives 0 and the pipe is closed.
            if (pipes[i].fd < 0 || pipes[i].revents == 0)
                continue;
            char chunk[65536];
            const ssize_t count = ::read(pipes[i].fd, chunk, sizeof chunk);
            if (count > 0)
                texts[i]->append(chunk, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)
                descriptors[i]->close();
        }
        // A waiting call returns after one round so that its caller can look at the text; with 0
        // the loop goes on until the pipes are drained.
        if (waitMs != 0)
            return;
    }
}

void ChildProcess::reap(int options)
{
    int status = 0;
    rusage usage{};
    pid_t reaped = 0;
    // With WNOHANG a child that still runs gives 0, and ended_ stays false. wait4 also reports the
    // resource use of this child alone.
    while ((reaped = wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
    }
    if (reaped != pid_)
        return;
    ended_ = true;
    result_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.maxResidentKilobytes = usage.ru_maxrss;
}

ProgramResult runProgram(const std::vector<std::string>& command, const ProgramOptions& options)
{
    ChildProcess child(command, options);
    // wait() returns a reference into child, so the result must be returned by value.
    return child.wait();
}

std::string runProgramOrThrow(const std::vector<std::string>& command, const ProgramOptions& options)
{
    const ProgramResult result = runProgram(command, options);
    if (result.exitStatus != 0)
        throw std::runtime_error(commandLine(command) + " failed (exit " + std::to_string(result.exitStatus)
                                 + "): " + result.output());
    return result.out;
}

// A '\n' at the end adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace zeltorav::testsupport
