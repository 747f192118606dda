#pragma once

#include <string>
#include <vector>

namespace zeltorav::testsupport {

struct ProgramResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs a program to its end without a shell; works without a Qt application, also while the process exits.
ProgramResult runProgram(const std::vector<std::string>& arguments);

// As runProgram; throws std::runtime_error with the command and its output when it does not exit with 0.
std::string runProgramOrThrow(const std::vector<std::string>& arguments);

}  // namespace zeltorav::testsupport
