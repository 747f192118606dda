#pragma once

#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace zeltorav::oracle {
class TOracleSession;
}

namespace zeltorav::testsupport {

// An SQLite file of that name in a folder that lasts as long as the test program; removed first, so every
// call starts from an empty database.
QString sqliteFile(const std::string& name);

// An empty database of that name on the shared PostgreSQL server, as a database text for a logon.
QString postgresDatabase(const std::string& name);

// Logs the session on to a database of the shared PostgreSQL server, directly or through ODBC, as its superuser.
void logOnAsPostgresSuperuser(oracle::TOracleSession& session, const QString& database);

// One of the databases the tests reach: SQLite or the shared PostgreSQL server, directly or through ODBC.
struct ScratchDatabase {
    enum class Kind { Sqlite, Postgres, OdbcSqlite, OdbcPostgres };
    Kind kind;
    std::string prefix;  // starts the names of its file, database and data source

    // "SQLite", "PostgreSQL", "OdbcSQLite" or "OdbcPostgreSQL", for the names of tests.
    std::string name() const;
    bool postgres() const { return kind == Kind::Postgres || kind == Kind::OdbcPostgres; }
    // Makes the database empty and names it as a database text for a logon.
    QString prepare() const;
    // The logon's user and password: the superuser's on PostgreSQL, none on SQLite.
    QString username() const;
    QString password() const;
};

void PrintTo(const ScratchDatabase& database, std::ostream* out);

// One database of each kind, all named after prefix.
std::vector<ScratchDatabase> everyScratchDatabase(const std::string& prefix);

}  // namespace zeltorav::testsupport
