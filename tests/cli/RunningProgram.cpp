/*
 * Runs a program in the background so that a test can look at it and feed it while it works. Its
 * output goes to a file in the working directory, so it can be read at any time and the program
 * does not stall on a full pipe. Both wait() and running() may collect the ended child; they
 * record this in ended_ and status_, so a later call does not wait for a process that is already
 * gone. The destructor kills a program that is still running.
 */
#include "RunningProgram.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

RunningProgram::RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingDirectory,
                               const std::vector<std::string>& environment)
    : outputFile_(workingDirectory / ".program-output")
{
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // Holds pointers into the strings of texts, which must not change from here until the exec.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables(environment);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Both output streams are put on this one descriptor and share its position, so their messages
    // stand in the order they were written. Output left from an earlier program is cut off.
    const int output = open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0)
        throw std::runtime_error("cannot create " + outputFile_.string());
    pid_ = fork();
    if (pid_ == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(output, 1);
        dup2(output, 2);
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(127);
        // Comes after the chdir, so a relative program path is looked up from the working
        // directory. execve does not search PATH.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(output);
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
}

// Asking running() first avoids a signal to a pid that has been collected and may belong to
// another process by now. The wait after the kill keeps a zombie from being left behind.
RunningProgram::~RunningProgram()
{
    if (running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

// The system shows the arguments with a zero byte after each, so "prog\0--batch\0" gives two
// entries. This is what other processes see at the moment of the call, including changes the
// program made to its own arguments.
std::vector<std::string> RunningProgram::processListArguments() const
{
    std::ifstream file("/proc/" + std::to_string(pid_) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// Waits until the program opens the pipe for reading, then writes the text and closes its end,
// which lets the reader see the end of the data.
void RunningProgram::feedPipe(const std::filesystem::path& pipe, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int descriptor = -1;
    // Opening a pipe without a reader fails at once when not blocking, so the program's end is noticed.
    while ((descriptor = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        // ENXIO means that the pipe has no reader yet. Other errors, such as a missing file, would
        // not go away by waiting.
        if (errno != ENXIO)
            throw std::runtime_error("cannot open " + pipe.string() + ": " + std::strerror(errno));
        if (!running())
            throw std::runtime_error("the program ended before it read " + pipe.string() + ":\n" + output());
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the program did not read " + pipe.string() + " within a minute:\n" + output());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Clears O_NONBLOCK, so that a text larger than the pipe's buffer waits for the reader and is
    // not cut short.
    fcntl(descriptor, F_SETFL, 0);
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(descriptor);
    if (!written)
        throw std::runtime_error("cannot write into " + pipe.string());
}

// Blocks on the first call; later calls return the stored status. It is -1 if a signal ended the
// program.
int RunningProgram::wait()
{
    if (!ended_) {
        int status = 0;
        // A signal caught by the test process can interrupt the wait without the program having
        // ended, so it is tried again.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

// Can be called while the program runs and then returns what has been written so far.
std::string RunningProgram::output() const
{
    std::ifstream file(outputFile_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// More than a query: when it finds the program ended, it also collects it and stores the status
// for wait().
bool RunningProgram::running()
{
    if (ended_)
        return false;
    int status = 0;
    // With WNOHANG the call returns 0 while the program runs, and its pid just once, when its end
    // is collected.
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}
