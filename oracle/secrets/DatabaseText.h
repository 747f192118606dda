#pragma once

#include <QString>

#include <optional>

namespace zeltorav::oracle {

// The kinds of database a database text can name, told apart by its prefix.
enum class DatabaseKind { Oracle, Odbc, PostgreSql, Sqlite };

// One row of the prefix table.
struct DatabaseForm {
    DatabaseKind kind;
    QString prefix;      // matched in any letter case
    QString driverName;  // the Qt SQL driver: "QODBC", "QPSQL", "QSQLITE", "QOCI"
    bool prefixKept;     // the driver's part of the text starts with the prefix (a URL keeps its scheme)
    QString form;        // how the text is written, for messages
};

// The form the text takes: the row whose prefix starts it, blanks before it left out; an Oracle connect
// identifier when none does.
const DatabaseForm& databaseFormOf(const QString& database);

// The scheme of a text written as an address ("mysql://") that names no database Zeltorav knows.
std::optional<QString> unknownSchemeOf(const QString& database);
// Every form a database text may take, for messages.
QString acceptedDatabaseForms();

// The driver's part of the text: the prefix left out unless the form keeps it, blanks around it left out.
QString databaseAddressOf(const QString& database);

}  // namespace zeltorav::oracle
