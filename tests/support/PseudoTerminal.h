#pragma once

#include "tests/support/Descriptor.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zeltorav::testsupport {

// A pseudo-terminal: the program reads from the terminal side, the test types on the other.
class PseudoTerminal {
public:
    PseudoTerminal();

    int terminal() const { return terminal_.get(); }
    // As a user types it; throws when the terminal does not take it all.
    void type(const std::string& text) const;
    // What the terminal has shown since the last call: its echo of what was typed.
    std::string shown() const;

private:
    Descriptor controller_;
    Descriptor terminal_;
};

}  // namespace zeltorav::testsupport
