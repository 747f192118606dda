// bench_delay_proxy TARGET_PORT ROUND_TRIP_MS: a link of that round trip on loopback. Listens on a free
// port of 127.0.0.1, which it prints on the first line of its output, and relays every connection to
// TARGET_PORT on 127.0.0.1, holding back each piece of data for half the round trip in each direction.
// Bandwidth is not limited: only the wait is added. Runs until killed.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Takes the reason from errno, so call it right after the call that failed.
std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Owns one descriptor and closes it once, hence no copies. The pipes share it through shared_ptr,
// so it stays open until the last of them is gone.
class Socket {
public:
    explicit Socket(int handle) : handle_(handle) {}
    ~Socket() { close(handle_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return handle_; }

private:
    int handle_;
};

// Takes the port in host byte order. Port 0 leaves the choice to the kernel, as main does for the
// listener.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// With Nagle's algorithm on, small pieces could wait for earlier ones to be acknowledged, which
// would add to the delay being simulated.
void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One direction of a connection: what the reader takes in goes out when its time has come. An empty piece
// stands for the end of the data.
class DelayedPipe {
public:
    DelayedPipe(std::shared_ptr<Socket> from, std::shared_ptr<Socket> to, Clock::duration delay)
        : from_(std::move(from)), to_(std::move(to)), delay_(delay)
    {
    }

    // Runs in a thread of its own, so data is still taken in while write() sleeps on earlier
    // pieces.
    void read()
    {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(from_->get(), buffer.data(), buffer.size());
            // Locked only after the blocking read, or the writer could not empty the queue while
            // the source is silent.
            const std::lock_guard lock(mutex_);
            // End of data (0) and a read error (-1) both queue the empty piece, which goes out
            // after everything read before it.
            pieces_.push_back({Clock::now() + delay_, std::string(buffer.data(), got > 0 ? got : 0)});
            ready_.notify_one();
            if (got <= 0)
                return;
        }
    }

    void write()
    {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !pieces_.empty(); });
                piece = std::move(pieces_.front());
                pieces_.pop_front();
            }
            // The due time is absolute, so waits overlap: with a delay of 25 ms, pieces read at 0
            // and 3 ms leave at 25 and 28 ms, not at 25 and 50.
            std::this_thread::sleep_until(piece.due);
            if (piece.data.empty()) {
                // Closes only the sending half, so the other direction can still deliver its data.
                shutdown(to_->get(), SHUT_WR);
                return;
            }
            // A write may accept only part of the piece, so the rest is offered again from where
            // it ended.
            for (std::size_t at = 0; at < piece.data.size();) {
                const ssize_t put = ::write(to_->get(), piece.data.data() + at, piece.data.size() - at);
                if (put <= 0) {
                    // Wakes a reader blocked on the source with end of data, so its thread can end
                    // too.
                    shutdown(from_->get(), SHUT_RD);
                    return;
                }
                at += static_cast<std::size_t>(put);
            }
        }
    }

private:
    struct Piece {
        Clock::time_point due;
        std::string data;
    };
    std::shared_ptr<Socket> from_;
    std::shared_ptr<Socket> to_;
    Clock::duration delay_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Piece> pieces_;
};

void relay(std::shared_ptr<Socket> client, int targetPort, Clock::duration oneWay)
{
    auto server = std::make_shared<Socket>(socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in target = loopback(targetPort);
    if (connect(server->get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return;
    noDelay(client->get());
    noDelay(server->get());
    // Each thread holds its own reference to the pipe, so the pipe and both sockets outlive this
    // function and go when the last thread ends.
    for (auto pipe : {std::make_shared<DelayedPipe>(client, server, oneWay),
                      std::make_shared<DelayedPipe>(server, client, oneWay)}) {
        std::thread([pipe] { pipe->read(); }).detach();
        std::thread([pipe] { pipe->write(); }).detach();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bench_delay_proxy TARGET_PORT ROUND_TRIP_MS\n";
        return 2;
    }
    try {
        const int targetPort = std::stoi(argv[1]);
        // Half of a millisecond is 500 microseconds: a round trip of 50 gives 25000 each way, and
        // 0.5 gives 250.
        const auto oneWay = std::chrono::microseconds(static_cast<long long>(std::stod(argv[2]) * 500));
        const Socket listener(socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in any = loopback(0);
        if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0
            || listen(listener.get(), 16) != 0)
            throw systemError("Cannot listen on 127.0.0.1");
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        // The listener was bound to port 0, so the port really given has to be asked for.
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length);
        // Printed once the socket listens, and flushed by endl, so whoever reads the port can
        // connect at once.
        std::cout << ntohs(bound.sin_port) << std::endl;
        for (;;) {
            const int client = accept(listener.get(), nullptr, nullptr);
            if (client < 0)
                throw systemError("Cannot accept a connection");
            relay(std::make_shared<Socket>(client), targetPort, oneWay);
        }
    } catch (const std::exception& error) {
        std::cerr << "bench_delay_proxy: " << error.what() << '\n';
        return 1;
    }
}
