#pragma once

#include <stdexcept>

namespace zeltorav::oracle {

// The database refused one command; the message is the database's own.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zeltorav::oracle
