#pragma once

#include <QString>
#include <QStringList>

namespace zeltorav::oracle {

// Database texts may carry a password: PWD= or PASSWORD= in an ODBC connection string, the user info or
// a password= query item of a postgresql:// address, a password keyword of libpq's keyword/value string. All functions
// find them the same way.

// For messages: each password shown as "***", the rest of the text as it was.
QString withoutConnectionSecrets(const QString& database);

// For masking what the database writes back: each password as typed, and as the driver reads it when that
// differs (an ODBC value without its braces, a percent-encoded one decoded).
QStringList connectionPasswords(const QString& database);

// For what is kept (the logon history): each password left out, so that the text still names the database.
QString databaseWithoutPassword(const QString& database);

// For overwriting in place: each character of each password a '*', so that the text keeps its length.
QString databaseWithPasswordsBlanked(const QString& database);

}  // namespace zeltorav::oracle
