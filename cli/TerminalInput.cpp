#include "cli/TerminalInput.h"

#include "oracle/logon/BatchLogon.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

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
    std::fflush(promptStream_);
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t got = read(input_, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error(std::string("Cannot read ACCEPT's answer from the terminal: ")
                                     + std::strerror(errno));
        if (got == 0 || c == '\n')
            break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace zeltorav
