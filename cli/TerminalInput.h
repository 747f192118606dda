#pragma once

#include "oracle/runner/ScriptInput.h"

#include <cstdio>

#include <unistd.h>

namespace zeltorav {

// Batch mode's answers to a script: ACCEPT asks on the terminal when the input is one (the prompt on
// standard error, where the password's goes), typed unseen when hidden; otherwise nobody answers and ACCEPT
// takes its DEFAULT. A substitution variable the script has not defined is never asked for: it stays as
// written.
class TerminalInput : public oracle::ScriptInput {
public:
    explicit TerminalInput(int input = STDIN_FILENO, std::FILE* promptStream = stderr)
        : input_(input), promptStream_(promptStream)
    {
    }

    std::optional<std::string> askVariable(const std::string& name) override;
    std::optional<std::string> accept(const std::string& prompt, bool hidden) override;

private:
    int input_;
    std::FILE* promptStream_;
};

}  // namespace zeltorav
