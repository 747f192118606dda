#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the program with arguments in a working directory, no standard input, and collects what it printed.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory);
