/*
 * Points unixODBC at a temporary folder for the life of one static object and puts the environment
 * back when that object is destroyed. The constructor saves the old ODBCSYSINI and ODBCINI, writes
 * the driver list and an empty odbc.ini, and then sets both variables. Data sources added later
 * through shared() go to the end of that odbc.ini.
 */
#include "tests/support/OdbcDataSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zeltorav::testsupport {
namespace {

const std::string driverFolder = "/usr/lib/x86_64-linux-gnu/odbc/";

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value)
{
    // No value means the variable was not set before, which is not the same as set to an empty
    // string, so it is removed again.
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

void writeFile(const std::string& path, const std::string& text, std::ios::openmode mode)
{
    std::ofstream file(path, mode);
    file << text;
    // The flush forces buffered text out, so a failed open and a failed write both show up here.
    if (!file.flush())
        throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

OdbcDataSource::OdbcDataSource()
    : oldSystemIni_(environmentValue("ODBCSYSINI")), oldUserIni_(environmentValue("ODBCINI"))
{
    writeFile(folder_ + "/odbcinst.ini",
              "[" + sqliteDriver() + "]\nDriver=" + driverFolder + "libsqlite3odbc.so\n\n[" + postgresDriver()
                  + "]\nDriver=" + driverFolder + "psqlodbcw.so\n",
              std::ios::trunc);
    writeFile(folder_ + "/odbc.ini", "", std::ios::trunc);
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
}

OdbcDataSource& OdbcDataSource::shared()
{
    static OdbcDataSource sources;
    return sources;
}

OdbcDataSource::~OdbcDataSource()
{
    restore("ODBCSYSINI", oldSystemIni_);
    restore("ODBCINI", oldUserIni_);
}

void OdbcDataSource::addSqlite(const std::string& name, const std::string& databasePath)
{
    // The Driver value must equal a section name in odbcinst.ini, hence the shared sqliteDriver().
    // The closing blank line separates this section from the next one appended.
    append("[" + name + "]\nDriver=" + sqliteDriver() + "\nDatabase=" + databasePath + "\n\n");
}

void OdbcDataSource::addPostgres(const std::string& name, int port, const std::string& database)
{
    append("[" + name + "]\nDriver=" + postgresDriver() + "\nServername=127.0.0.1\nPort=" + std::to_string(port)
           + "\nDatabase=" + database + "\n\n");
}

void OdbcDataSource::append(const std::string& text)
{
    writeFile(folder_ + "/odbc.ini", text, std::ios::app);
}

}  // namespace zeltorav::testsupport
