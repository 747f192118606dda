/*
 * Passes bytes between one client and a server on the loopback address, and raises a shared atomic
 * counter when the client sends after the server. The constructor starts one thread in serve(),
 * which accepts a client, connects to the server and gives both sockets to relay() until either
 * side closes. Both loops also poll the read end of a pipe, so closing its write end in the
 * destructor wakes the thread for the join.
 */
#include "tests/support/TurnCountingProxy.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace zeltorav::testsupport {
namespace {

Descriptor connectTo(int port)
{
    Descriptor socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Failure comes back as a closed descriptor, which serve() detects with open() and then drops
    // the client.
    if (connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        socket.close();
    return socket;
}

// Writes all of it; false when the other side has gone.
bool writeAll(int to, const char* data, ssize_t size)
{
    while (size > 0) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error return instead of a SIGPIPE that would end the test process.
        const ssize_t written = send(to, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

TurnCountingProxy::TurnCountingProxy(int serverPort) : serverPort_(serverPort)
{
    int ends[2];
    if (listen(listening_.handle(), 4) != 0 || pipe(ends) != 0)
        throw std::runtime_error("Cannot start the proxy: " + std::string(std::strerror(errno)));
    stopRead_ = Descriptor(ends[0]);
    stopWrite_ = Descriptor(ends[1]);
    thread_ = std::thread([this] { serve(); });
}

TurnCountingProxy::~TurnCountingProxy()
{
    stopWrite_.close();  // the thread sees the pipe's end
    thread_.join();
}

void TurnCountingProxy::serve()
{
    for (;;) {
        pollfd waiting[] = {{listening_.handle(), POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0 && errno == EINTR)
            continue;
        // Checked before accept, so a stop wins over a client that is waiting at the same moment.
        if (waiting[1].revents)
            return;
        Descriptor client(accept(listening_.handle(), nullptr, nullptr));
        const Descriptor server = connectTo(serverPort_);
        if (client.open() && server.open())
            relay(client.get(), server.get());
    }
}

void TurnCountingProxy::relay(int client, int server)
{
    // Starts true so that the client's first bytes count. Client, client, server, client makes two
    // turns, as the second send follows no answer.
    bool serverSpokeLast = true;
    char buffer[1 << 16];
    for (;;) {
        pollfd waiting[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
        if (poll(waiting, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waiting[2].revents)
            return;
        for (const int from : {client, server}) {
            const pollfd& ready = waiting[from == client ? 0 : 1];
            if (!ready.revents)
                continue;
            const ssize_t got = recv(from, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            const bool fromClient = from == client;
            if (fromClient && serverSpokeLast)
                ++turns_;
            serverSpokeLast = !fromClient;
            if (!writeAll(fromClient ? server : client, buffer, got))
                return;
        }
    }
}

}  // namespace zeltorav::testsupport
