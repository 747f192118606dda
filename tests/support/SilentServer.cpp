/*
 * Puts the loopback socket into the listening state, where the kernel completes connections by
 * itself and queues them.
 */
#include "tests/support/SilentServer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/socket.h>

namespace zeltorav::testsupport {

SilentServer::SilentServer()
{
    if (listen(socket_.handle(), 16) != 0)
        throw std::runtime_error("Cannot listen on 127.0.0.1: " + std::string(std::strerror(errno)));
}

}  // namespace zeltorav::testsupport
