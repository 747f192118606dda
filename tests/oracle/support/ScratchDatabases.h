#pragma once

#include <QString>

namespace zeltorav::oracle {
class TOracleSession;
}

namespace zeltorav::testsupport {

// An SQLite file of that name in a folder that lasts as long as the test program; removed first, so every
// call starts from an empty database.
QString sqliteFile(const char* name);

// An empty database of that name on the shared PostgreSQL server, as a database text for a logon.
QString postgresDatabase(const char* name);

// Logs the session on to a database of the shared PostgreSQL server, directly or through ODBC, as its superuser.
void logOnAsPostgresSuperuser(oracle::TOracleSession& session, const QString& database);

}  // namespace zeltorav::testsupport
