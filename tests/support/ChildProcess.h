#pragma once

#include "tests/support/Descriptor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zeltorav::testsupport {

struct ProgramUser {
    uid_t uid;
    gid_t gid;
};

// How a child starts. It never gets a standard input.
struct ProgramOptions {
    // Each member has a default, so that braces naming only some of them draw no warning.
    std::filesystem::path workingDirectory = {};     // empty: the test's own
    std::vector<std::string> environment = {};       // "NAME=value" entries that add to or replace the test's own
    std::optional<ProgramUser> user = std::nullopt;  // another user to run as; the test must be root
};

// How a child ended and what it wrote.
struct ProgramResult {
    int exitStatus = -1;  // -1 when a signal ended it
    std::string out;      // standard output, less the lines ChildProcess::nextLine took
    std::string err;
    long maxResidentKilobytes = 0;  // its peak memory

    std::string output() const { return out + err; }
};

// A program running as a child of the test, without a shell, its standard output and standard error read
// through pipes. If it still runs when this goes, it is killed and waited for. Nothing is allocated between
// fork and exec, so this is safe in test programs with threads, also while they exit.
class ChildProcess {
public:
    // command: the program, looked up on PATH when it names no folder, then its arguments. A child that
    // cannot switch user exits with 126, one that cannot start with 127.
    explicit ChildProcess(const std::vector<std::string>& command, const ProgramOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends the signal unless the program has ended.
    void signal(int number);
    bool running();
    pid_t pid() const { return pid_; }
    // Its arguments as the process list shows them, the program first.
    std::vector<std::string> processListArguments() const;
    // The next line of standard output without its '\n'; nullopt at its end, or when none came within
    // waitMs (-1: no limit).
    std::optional<std::string> nextLine(int waitMs = -1);
    // Waits until the program opens the named pipe for reading, then writes the text into it and closes it.
    // Throws when the program ends first, or has not opened it after a minute.
    void feedPipe(const std::filesystem::path& pipe, const std::string& text);
    // Standard output and standard error so far.
    std::string output();
    // Reads what is left of its output and waits for its end.
    const ProgramResult& wait();

private:
    // Reads what the pipes hold, waiting up to waitMs (-1: no limit) for something to come.
    void collect(int waitMs);
    void reap(int options);

    pid_t pid_ = -1;
    Descriptor out_;
    Descriptor err_;
    bool ended_ = false;
    std::size_t scannedForLine_ = 0;
    ProgramResult result_;
};

// Runs the command to its end and collects what it wrote.
ProgramResult runProgram(const std::vector<std::string>& command, const ProgramOptions& options = {});

// As runProgram; throws std::runtime_error with the command and its output unless it exits with 0.
// Returns its standard output.
std::string runProgramOrThrow(const std::vector<std::string>& command, const ProgramOptions& options = {});

// The lines of a text such as what a program printed, each without its '\n'.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace zeltorav::testsupport
