/*
 * Runs a pgbouncer process in front of a test PostgreSQL server, with its settings, user list and
 * log in a temporary folder. The constructor picks a free port, writes both files, starts the
 * process and returns only once the port takes connections, so databaseUrl() can be used straight
 * away.
 */
#include "tests/support/PgBouncer.h"

#include "tests/support/LoopbackSocket.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltorav::testsupport {
namespace {

// Probes by making a real TCP connection and dropping it at once; no PostgreSQL message is sent.
bool accepts(int port)
{
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(handle);
    return connected;
}

}  // namespace

PgBouncer::PgBouncer(const PostgresServer& server, const PoolSettings& settings)
{
    const std::string folder = scratch_.path().string();
    // The process runs as serverUser(), which has to read its settings and create its log in this
    // folder.
    giveToServerUser(folder);
    port_ = LoopbackSocket().port();  // let go again at once, for pgbouncer to take
    std::ofstream(folder + "/users.txt") << '"' << PostgresServer::superuser() << "\" \""
                                         << PostgresServer::superuserPassword() << "\"\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the process starts. The "*" entry forwards any database name to the server under the
    // same name. With server_reset_query_always, the reset query also runs in pool modes other
    // than session.
    std::ofstream(folder + "/pgbouncer.ini")
        << "[databases]\n* = host=127.0.0.1 port=" << server.port() << "\n"
        << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << port_ << "\nunix_socket_dir =\n"
        << "auth_type = scram-sha-256\nauth_file = " << folder << "/users.txt\n"
        << "logfile = " << folder << "/pgbouncer.log\n"
        << "pool_mode = " << settings.poolMode << "\ndefault_pool_size = " << settings.poolSize
        << "\nmax_client_conn = 100\nserver_reset_query = " << settings.resetQuery
        << "\nserver_reset_query_always = 1\n";
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pgbouncer", "-q", folder + "/pgbouncer.ini"},
                                              ProgramOptions{.user = serverUser()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!accepts(port_)) {
        // A process that has exited ends the wait at once instead of using up the 30 seconds, and
        // its output goes into the error.
        if (!process_->running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("pgbouncer did not start: " + process_->output());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string PgBouncer::databaseUrl(const std::string& database) const
{
    return "postgresql://127.0.0.1:" + std::to_string(port_) + "/" + database;
}

}  // namespace zeltorav::testsupport
