#pragma once

#include <string>
#include <vector>

// The command that runs the program under test with the arguments, for runProgram and ChildProcess.
inline std::vector<std::string> zeltoravCommand(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), ZELTORAV_PROGRAM);
    return arguments;
}
