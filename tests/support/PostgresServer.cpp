#include "support/PostgresServer.h"

#include "support/ChildProcess.h"
#include "support/LoopbackSocket.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace zeltorav::testsupport {
namespace {

const std::string binaries = "/usr/lib/postgresql/15/bin/";

// PostgreSQL refuses to run as root, so as root its programs run as the postgres user.
std::vector<std::string> asServerUser(std::vector<std::string> command)
{
    if (geteuid() != 0)
        return command;
    command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    return command;
}

void giveToServerUser(const std::string& path)
{
    if (geteuid() != 0)
        return;
    const passwd* user = getpwnam("postgres");
    if (!user)
        throw std::runtime_error("The tests run as root but there is no postgres user to run PostgreSQL as.");
    if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("Cannot give " + path + " to the postgres user: " + std::strerror(errno));
}

std::string quotedIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

}  // namespace

PostgresServer::PostgresServer()
{
    giveToServerUser(folder_);
    const std::string passwordFile = folder_ + "/password";
    std::ofstream(passwordFile) << superuserPassword() << '\n';
    giveToServerUser(passwordFile);

    runProgramOrThrow(
        asServerUser({binaries + "initdb", "-D", dataFolder_, "-U", superuser(), "--auth-local=trust",
                      "--auth-host=scram-sha-256", "--pwfile=" + passwordFile, "-E", "UTF8", "--locale=C.UTF-8"}));
    port_ = LoopbackSocket().port();  // let go again at once, for the server to take
    start();
}

PostgresServer::~PostgresServer()
{
    if (started_)
        runProgram(asServerUser({binaries + "pg_ctl", "-D", dataFolder_, "-m", "immediate", "-w", "stop"}));
}

void PostgresServer::stop(const std::string& mode)
{
    runProgramOrThrow(asServerUser({binaries + "pg_ctl", "-D", dataFolder_, "-m", mode, "-w", "stop"}));
    started_ = false;
}

void PostgresServer::start()
{
    runProgramOrThrow(asServerUser({binaries + "pg_ctl", "-D", dataFolder_, "-l", folder_ + "/server.log", "-w", "-o",
                                    "-p " + std::to_string(port_) + " -h 127.0.0.1 -k " + folder_ + " -F", "start"}));
    started_ = true;
}

PostgresServer& PostgresServer::shared()
{
    static PostgresServer server;
    return server;
}

std::string PostgresServer::databaseUrl(const std::string& database) const
{
    return "postgresql://127.0.0.1:" + std::to_string(port_) + "/" + database;
}

void PostgresServer::recreateDatabase(const std::string& database)
{
    query("postgres", "DROP DATABASE IF EXISTS " + quotedIdentifier(database) + " WITH (FORCE)");
    query("postgres", "CREATE DATABASE " + quotedIdentifier(database));
}

std::string PostgresServer::query(const std::string& database, const std::string& sql) const
{
    return runProgramOrThrow({binaries + "psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", folder_, "-p",
                              std::to_string(port_), "-U", superuser(), "-d", database, "-c", sql});
}

}  // namespace zeltorav::testsupport
