#pragma once

#include "oracle/session/BackendType.h"

#include <QSqlDatabase>
#include <QString>

namespace zeltorav::oracle {

// A PostgreSQL database text is libpq's: a connection URI (postgresql:// or postgres://) or, after the
// "postgresql:" prefix, a keyword/value string. libpq reads it; every option it names reaches the connection,
// and what it leaves out libpq takes from the PG* environment, the service file and the password file as for
// psql. A user name or password of the logon string goes before one of the database text. Throws
// std::runtime_error with libpq's message when libpq refuses the text.
void configurePostgresConnection(QSqlDatabase& connection, const ConnectionRequest& request);

// The database text with its database name replaced; everything else as it was written.
QString postgresDatabaseNamed(const QString& databaseText, const QString& name);

}  // namespace zeltorav::oracle
