#pragma once

#include <QString>
#include <QStringList>

namespace zeltorav::oracle {

// The connect identifiers named in the text of a tnsnames.ora file, in file order. An IFILE entry is
// followed (relative names from the including file's folder), once per file.
QStringList tnsAliasesInFile(const QString& path);

// The aliases of the tnsnames.ora that the Oracle client would read: the one in $TNS_ADMIN, else the one
// in $ORACLE_HOME/network/admin. Empty when there is none.
QStringList tnsAliases();

// The ODBC data sources the driver manager knows, user ones and system ones, as "odbc:<name>".
QStringList odbcDataSources();

// "sqlite:<user data folder>/zeltorav.db". The folder is made so that the first logon can create the file.
QString embeddedDatabase();

// Everything the logon dialog's database drop-down offers, without repeats: TNS aliases, ODBC data
// sources, the embedded SQLite database, then the earlier databases given.
QStringList databaseChoices(const QStringList& earlierDatabases);

}  // namespace zeltorav::oracle
