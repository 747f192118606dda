#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDirectory.h"

#include <optional>
#include <string>
#include <vector>

namespace zeltorav::testsupport {

// The postgres user when the tests run as root, which PostgreSQL's programs and pgbouncer refuse to run as;
// none otherwise.
std::optional<ProgramUser> serverUser();
// Makes the file or folder the server user's, so that the server's programs may read and write it.
void giveToServerUser(const std::string& path);

// A real PostgreSQL 15 server of the tests' own: a fresh cluster in a temporary folder, listening on a free
// port of 127.0.0.1 (password logon for the superuser) and on a socket in that folder (no password). Run as
// the postgres user when the tests run as root. Prepared transactions are allowed. Stopped and removed by the
// destructor.
class PostgresServer {
public:
    // With tls, the server also takes TLS connections, with a certificate for 127.0.0.1 and localhost made
    // for it that signs itself.
    explicit PostgresServer(bool tls = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // One server for the whole test program, started on first use and stopped when the program ends.
    static PostgresServer& shared();

    int port() const { return port_; }
    static std::string superuser() { return "postgres"; }
    static std::string superuserPassword() { return "Pg-test-4711"; }
    // "postgresql://127.0.0.1:<port>/<database>"
    std::string databaseUrl(const std::string& database) const;

    // The certificate of a server with TLS, which is its own root; and another one that has nothing to do with it.
    std::string certificatePath() const { return folder_ + "/server.crt"; }
    std::string unrelatedCertificatePath() const { return folder_ + "/unrelated.crt"; }

    // The server's log; each line of it starts with the name of the database it is about and a colon.
    std::string logPath() const;
    // Where PostgreSQL's programs are, and the folder of the socket they reach the server by as superuser.
    static std::string binaries() { return "/usr/lib/postgresql/15/bin/"; }
    std::string socketFolder() const { return folder_; }

    // Stops the server the way pg_ctl's shutdown mode says ("fast", "immediate"); start brings it back on
    // the same port with everything committed before.
    void stop(const std::string& mode);
    void start();

    // Makes an empty database; a database of that name made earlier is dropped first.
    void recreateDatabase(const std::string& database);
    // From now on the server logs every statement sent on new connections to the database.
    void logStatementsOf(const std::string& database);
    // The statements the server has logged for the database so far, in order, each as it was sent.
    std::vector<std::string> loggedStatements(const std::string& database) const;
    // Runs SQL through psql over the socket and returns its unaligned output, one row a line.
    std::string query(const std::string& database, const std::string& sql) const;

private:
    TempDirectory scratch_;
    std::string folder_ = scratch_.path().string();
    std::string dataFolder_ = folder_ + "/data";
    std::string settings_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace zeltorav::testsupport
