/*
 * Opens both sides of a POSIX pseudo-terminal, feeds keystrokes in through the controller side and
 * drains from that same side what the terminal puts out.
 */
#include "tests/support/PseudoTerminal.h"

#include <array>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace zeltorav::testsupport {

PseudoTerminal::PseudoTerminal() : controller_(posix_openpt(O_RDWR | O_NOCTTY))
{
    // The terminal side can be opened only after grantpt and unlockpt have succeeded, so this
    // order is fixed.
    if (!controller_.open() || grantpt(controller_.get()) != 0 || unlockpt(controller_.get()) != 0)
        throw std::runtime_error("no pseudo-terminal");
    terminal_ = Descriptor(::open(ptsname(controller_.get()), O_RDWR | O_NOCTTY));
    if (!terminal_.open())
        throw std::runtime_error("the pseudo-terminal's terminal side cannot be opened");
}

void PseudoTerminal::type(const std::string& text) const
{
    if (write(controller_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("the pseudo-terminal did not take what was typed");
}

std::string PseudoTerminal::shown() const
{
    std::string text;
    std::array<char, 256> buffer{};
    pollfd ready{controller_.get(), POLLIN, 0};
    // The zero timeout makes poll return at once: only output already waiting is taken, and with
    // none the result is empty instead of a read that blocks.
    while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
        const ssize_t got = read(controller_.get(), buffer.data(), buffer.size());
        if (got <= 0)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace zeltorav::testsupport
