#pragma once

#include "oracle/session/BackendType.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>
#include <vector>

namespace zeltorav::oracle {

// A PostgreSQL database text is libpq's: a connection URI (postgresql:// or postgres://) or, after the
// "postgresql:" prefix, a keyword/value string. libpq reads it; every option it names reaches the connection,
// and what it leaves out libpq takes from the PG* environment, the service file and the password file as for
// psql. A user name or password of the logon string goes before one of the database text. Throws
// std::runtime_error with libpq's message when libpq refuses the text.
void configurePostgresConnection(QSqlDatabase& connection, const ConnectionRequest& request);

// The database text with its database name replaced; everything else as it was written.
QString postgresDatabaseNamed(const QString& databaseText, const QString& name);
// The database text with these of libpq's settings (dbname, host, port) given new values; everything else as
// it was written. A URI takes host and port as query parameters, which libpq reads after its hosts.
QString postgresDatabaseWith(const QString& databaseText, const std::vector<std::pair<QString, QString>>& settings);
// The user a database text names, as libpq reads it; empty when it names none or libpq cannot read it.
QString postgresUserOf(const QString& databaseText);

}  // namespace zeltorav::oracle
