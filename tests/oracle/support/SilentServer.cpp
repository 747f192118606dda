/*
 * Holds a listening loopback TCP socket for the object's life, on a port the kernel picks.
 */
#include "SilentServer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltorav::testsupport {

SilentServer::SilentServer() : socket_(socket(AF_INET, SOCK_STREAM, 0))
{
    if (socket_ < 0)
        throw std::runtime_error("Cannot make a socket: " + std::string(std::strerror(errno)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so bind takes a free one and getsockname writes it back for
    // port_.
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket_, 16) != 0
        || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, because close may change errno. The destructor does not run after a throw
        // here.
        const std::string reason = std::strerror(errno);
        close(socket_);
        throw std::runtime_error("Cannot listen on 127.0.0.1: " + reason);
    }
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    close(socket_);
}

}  // namespace zeltorav::testsupport
