#include "tests/support/PostgresServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackSocket.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace zeltorav::testsupport {
namespace {

// PostgreSQL refuses to run as root, so as root its programs run as the postgres user.
std::vector<std::string> asServerUser(std::vector<std::string> command)
{
    if (geteuid() != 0)
        return command;
    command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    return command;
}

std::string quotedIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Prepared transactions for the scripts that commit them; each logged statement names its database, so that
// a test that logs the statements of one database can find them.
const std::string serverSettings = " -c max_prepared_transactions=4 -c log_line_prefix=%d:";

// A key and a certificate that signs itself, for 127.0.0.1 and localhost, valid for a day.
void makeCertificate(const std::string& key, const std::string& certificate)
{
    runProgramOrThrow({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                       "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
}

bool portWasTaken(const std::string& serverLog)
{
    std::ifstream log(serverLog);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    return text.find("could not bind") != std::string::npos || text.find("already in use") != std::string::npos;
}

}  // namespace

std::optional<ProgramUser> serverUser()
{
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* user = getpwnam("postgres");
    if (!user)
        throw std::runtime_error("The tests run as root but there is no postgres user to run PostgreSQL as.");
    return ProgramUser{user->pw_uid, user->pw_gid};
}

void giveToServerUser(const std::string& path)
{
    const std::optional<ProgramUser> user = serverUser();
    if (user && chown(path.c_str(), user->uid, user->gid) != 0)
        throw std::runtime_error("Cannot give " + path + " to the postgres user: " + std::strerror(errno));
}

PostgresServer::PostgresServer(bool tls) : settings_(serverSettings)
{
    giveToServerUser(folder_);
    if (tls) {
        const std::string key = folder_ + "/server.key";
        makeCertificate(key, certificatePath());
        makeCertificate(folder_ + "/unrelated.key", unrelatedCertificatePath());
        giveToServerUser(key);  // the server takes a key only its own user may read, which openssl makes it
        settings_ += " -c ssl=on -c ssl_cert_file=" + certificatePath() + " -c ssl_key_file=" + key;
    }
    const std::string passwordFile = folder_ + "/password";
    std::ofstream(passwordFile) << superuserPassword() << '\n';
    giveToServerUser(passwordFile);

    runProgramOrThrow(
        asServerUser({binaries() + "initdb", "-D", dataFolder_, "-U", superuser(), "--auth-local=trust",
                      "--auth-host=scram-sha-256", "--pwfile=" + passwordFile, "-E", "UTF8", "--locale=C.UTF-8"}));
    // The port is let go again at once, for the server to take; a server or proxy that another test starts
    // meanwhile may take it first, and then this one tries another.
    for (int attempt = 1;; ++attempt) {
        port_ = LoopbackSocket().port();
        try {
            start();
            return;
        } catch (const std::runtime_error&) {
            if (attempt == 3 || !portWasTaken(logPath()))
                throw;
        }
    }
}

PostgresServer::~PostgresServer()
{
    if (started_)
        runProgram(asServerUser({binaries() + "pg_ctl", "-D", dataFolder_, "-m", "immediate", "-w", "stop"}));
}

void PostgresServer::stop(const std::string& mode)
{
    runProgramOrThrow(asServerUser({binaries() + "pg_ctl", "-D", dataFolder_, "-m", mode, "-w", "stop"}));
    started_ = false;
}

void PostgresServer::start()
{
    runProgramOrThrow(
        asServerUser({binaries() + "pg_ctl", "-D", dataFolder_, "-l", folder_ + "/server.log", "-w", "-o",
                      "-p " + std::to_string(port_) + " -h 127.0.0.1 -k " + folder_ + " -F" + settings_, "start"}));
    started_ = true;
}

PostgresServer& PostgresServer::shared()
{
    static PostgresServer server;
    return server;
}

std::string PostgresServer::logPath() const
{
    return folder_ + "/server.log";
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

void PostgresServer::logStatementsOf(const std::string& database)
{
    query("postgres", "ALTER DATABASE " + quotedIdentifier(database) + " SET log_statement = 'all'");
}

std::vector<std::string> PostgresServer::loggedStatements(const std::string& database) const
{
    // An entry of several lines goes on in lines of its own, up to the next line with a level after its prefix.
    static const std::regex entryStart(
        "^[^:]*:(LOG|ERROR|WARNING|NOTICE|INFO|DETAIL|HINT|CONTEXT|STATEMENT|FATAL|"
        "PANIC|LOCATION|DEBUG[1-5]?):  ");
    const std::string logged = database + ":LOG:  statement: ";
    // What comes by the extended protocol is logged when it runs.
    const std::string executed = database + ":LOG:  execute <unnamed>: ";
    // A statement the server could not parse is not logged as a statement, only after its error.
    const std::string failed = database + ":STATEMENT:  ";
    // The values of an executed statement's parameters follow it.
    const std::string parameters = database + ":DETAIL:  parameters: ";
    std::vector<std::string> statements;
    std::string* open = nullptr;
    bool openFailed = false;
    const auto closeEntry = [&] {
        if (openFailed && statements.size() >= 2 && statements[statements.size() - 2] == statements.back())
            statements.pop_back();
        open = nullptr;
        openFailed = false;
    };
    std::ifstream log(logPath());
    for (std::string line; std::getline(log, line);) {
        const bool isExecuted = line.starts_with(executed);
        const bool isLogged = isExecuted || line.starts_with(logged);
        const bool isFailed = line.starts_with(failed);
        if (open && line.starts_with(parameters)) {
            *open += "\nparameters: " + line.substr(parameters.size());
            continue;
        }
        if (isLogged || isFailed || std::regex_search(line, entryStart)) {
            closeEntry();
            if (isLogged || isFailed) {
                statements.push_back(line.substr((isExecuted ? executed : isLogged ? logged : failed).size()));
                open = &statements.back();
                openFailed = isFailed;
            }
        } else if (open) {
            *open += '\n' + line;
        }
    }
    closeEntry();
    return statements;
}

std::string PostgresServer::query(const std::string& database, const std::string& sql) const
{
    return runProgramOrThrow({binaries() + "psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", folder_, "-p",
                              std::to_string(port_), "-U", superuser(), "-d", database, "-c", sql});
}

}  // namespace zeltorav::testsupport
