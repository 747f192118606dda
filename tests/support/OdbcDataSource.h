#pragma once

#include "tests/support/TempDirectory.h"

#include <optional>
#include <string>

namespace zeltorav::testsupport {

// Data sources of the tests' own for the unixODBC driver manager: odbcinst.ini and odbc.ini in a temporary
// folder, found through ODBCSYSINI and ODBCINI. Drivers: "Zeltorav SQLite3" (the SQLite ODBC driver) and
// "Zeltorav PostgreSQL" (psqlODBC, Unicode).
class OdbcDataSource {
public:
    // One set for the whole test program: unixODBC reads where odbcinst.ini lies only once per process.
    static OdbcDataSource& shared();

    ~OdbcDataSource();
    OdbcDataSource(const OdbcDataSource&) = delete;
    OdbcDataSource& operator=(const OdbcDataSource&) = delete;

    static std::string sqliteDriver() { return "Zeltorav SQLite3"; }
    static std::string postgresDriver() { return "Zeltorav PostgreSQL"; }

    // Adds a data source for an SQLite database file.
    void addSqlite(const std::string& name, const std::string& databasePath);
    // Adds a data source for a PostgreSQL database on 127.0.0.1 (user and password come from the logon).
    void addPostgres(const std::string& name, int port, const std::string& database);

private:
    OdbcDataSource();
    void append(const std::string& text);

    TempDirectory scratch_;
    std::string folder_ = scratch_.path().string();
    std::optional<std::string> oldSystemIni_;
    std::optional<std::string> oldUserIni_;
};

}  // namespace zeltorav::testsupport
