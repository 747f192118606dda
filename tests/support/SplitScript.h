#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <string>
#include <vector>

namespace zeltorav::testsupport {

// All commands of a script given as lines, as a script runner would take them line by line.
inline std::vector<oracle::ScriptCommand> splitScript(oracle::Dialect dialect, const std::vector<std::string>& lines)
{
    std::vector<oracle::ScriptCommand> commands;
    oracle::ScriptSplitter splitter(dialect);
    for (const std::string& line : lines)
        splitter.addLine(line, commands);
    splitter.finish(commands);
    return commands;
}

}  // namespace zeltorav::testsupport
