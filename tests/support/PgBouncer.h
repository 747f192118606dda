#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDirectory.h"

#include <memory>
#include <string>

namespace zeltorav::testsupport {

// How the pooler hands server connections to clients.
struct PoolSettings {
    std::string poolMode = "transaction";
    int poolSize = 2;
    // What the pooler runs on a server connection before another client gets it; empty for nothing.
    std::string resetQuery = "DISCARD ALL";
};

// A real pgbouncer of the test's own on a free port of 127.0.0.1, in front of the server: every database of
// the server under its own name, the superuser logging on with the server's password. Stopped by the
// destructor.
class PgBouncer {
public:
    explicit PgBouncer(const PostgresServer& server, const PoolSettings& settings = {});

    int port() const { return port_; }
    // "postgresql://127.0.0.1:<port>/<database>"
    std::string databaseUrl(const std::string& database) const;

private:
    TempDirectory scratch_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace zeltorav::testsupport
