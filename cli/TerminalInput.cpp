/*
 * Answers a script's prompts from a terminal, and gives no answer when the input is not one.
 */
#include "cli/TerminalInput.h"

#include "oracle/logon/BatchLogon.h"

namespace zeltorav {

std::optional<std::string> TerminalInput::askVariable(const std::string&)
{
    return std::nullopt;
}

std::optional<std::string> TerminalInput::accept(const std::string& prompt, bool hidden)
{
    if (isatty(input_) != 1)
        return std::nullopt;
    if (hidden)
        return oracle::readPasswordWithoutEcho(input_, promptStream_, prompt);
    std::fputs(prompt.c_str(), promptStream_);
    // The prompt may lack a newline, so a buffered stream could hold it back while the read waits.
    std::fflush(promptStream_);
    return oracle::readTerminalLine(input_, "Cannot read ACCEPT's answer from the terminal");
}

}  // namespace zeltorav
