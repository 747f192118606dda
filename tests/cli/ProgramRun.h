#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct ProgramResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
    long maxResidentKilobytes = 0;  // the program's peak memory
};

// Runs the program with arguments in a working directory, no standard input, and collects what it printed.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory);

struct ProgramUser {
    uid_t uid;
    gid_t gid;
};

// The same, with the program running as another user (the caller must be root).
ProgramResult runProgramAs(const std::optional<ProgramUser>& user, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingDirectory);

// The lines of a text such as what the program printed, each without its '\n'.
std::vector<std::string> linesOf(const std::string& text);
