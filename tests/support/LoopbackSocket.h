/*
 * Lets the kernel choose the port and reads back its choice. The socket is bound but not
 * listening, so it merely holds the port until a caller listens on handle(). Once the object is
 * gone, another process may take the number.
 */
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltorav::testsupport {

// A TCP socket bound to a free port of 127.0.0.1, closed by the destructor.
class LoopbackSocket {
public:
    LoopbackSocket() : handle_(socket(AF_INET, SOCK_STREAM, 0))
    {
        if (handle_ < 0)
            throw std::runtime_error("Cannot make a socket: " + std::string(std::strerror(errno)));
        // Zeroed, so sin_port is 0, which asks bind for a free port; getsockname then overwrites
        // address with the real one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // Saved before close, which may change errno. The destructor does not run when a
            // constructor throws, hence the close here.
            const std::string reason = std::strerror(errno);
            close(handle_);
            throw std::runtime_error("Cannot find a free port on 127.0.0.1: " + reason);
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(handle_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int handle() const { return handle_; }
    int port() const { return port_; }

private:
    int handle_ = -1;
    int port_ = 0;
};

}  // namespace zeltorav::testsupport
