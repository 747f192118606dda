#pragma once

#include "oracle/language/ScriptDialect.h"

#include <QSqlDatabase>
#include <QString>

namespace zeltorav::oracle {

// What a session's database text names: the Qt SQL driver and that driver's part of the text.
struct DatabaseTarget {
    enum class Kind { Oracle, Odbc, PostgreSql, Sqlite };

    Kind kind = Kind::Oracle;
    QString driverName;  // "QOCI", "QODBC", "QPSQL", "QSQLITE"
    QString address;     // the text after the prefix: connect identifier, DSN, URL, file path

    Dialect dialect() const;
};

// "odbc:..." QODBC, "postgresql://..." QPSQL, "sqlite:..." QSQLITE, anything else an Oracle connect
// identifier for QOCI. The prefixes in any letter case.
DatabaseTarget databaseTargetOf(const QString& database);

// Sets the connection up for the target, with a logon that gives up after logonTimeout seconds without
// an answer (0: no limit of its own) where the driver allows it. Throws std::runtime_error when the
// address is not of the form the driver needs (a PostgreSQL URL without host or database name, an empty
// SQLite path).
void configureConnection(QSqlDatabase& connection, const DatabaseTarget& target, const QString& username,
                         const QString& password, int logonTimeout);

}  // namespace zeltorav::oracle
