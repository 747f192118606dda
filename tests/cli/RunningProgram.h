#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// A program started in the background with no standard input, its output going to a file. If it still runs
// when this goes, it is killed and waited for.
class RunningProgram {
public:
    // environment: "NAME=value" entries added to the test's own environment.
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDirectory, const std::vector<std::string>& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Its arguments as the process list shows them, the program first.
    std::vector<std::string> processListArguments() const;
    // Waits until the program opens the named pipe for reading, then writes the text into it and closes it.
    // Throws when the program ends first, or has not opened it after a minute.
    void feedPipe(const std::filesystem::path& pipe, const std::string& text);
    // Waits for the end; the exit status, or -1 when a signal ended it.
    int wait();
    // Standard output and standard error so far.
    std::string output() const;

private:
    bool running();

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    std::filesystem::path outputFile_;
};
