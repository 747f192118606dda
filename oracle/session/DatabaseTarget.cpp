/*
 * Turns a database text into a driver name and an address, then fills a QSqlDatabase from them.
 * databaseTargetOf only sorts by prefix and accepts any text; configureConnection takes its result
 * and checks the address. A refused address throws before anything is set on the connection.
 * Nothing is opened here, so a wrong host or password shows up only when the caller opens the
 * connection.
 */
#include "oracle/session/DatabaseTarget.h"

#include "oracle/secrets/ConnectionSecrets.h"

#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace zeltorav::oracle {
namespace {

const QString odbcPrefix = QStringLiteral("odbc:");
const QString postgresPrefix = QStringLiteral("postgresql://");
const QString sqlitePrefix = QStringLiteral("sqlite:");

std::runtime_error badAddress(const QString& database, const QString& expected)
{
    return std::runtime_error(QStringLiteral("The database \"%1\" is not of the form %2.")
                                  .arg(withoutConnectionSecrets(database), expected)
                                  .toStdString());
}

// An ODBC attribute value as the connection string needs it: in braces, with '}' doubled, when it holds
// characters that would otherwise end it or start another attribute.
QString odbcValue(const QString& value)
{
    // Blanks matter only at either end: "my pass" stays as it is, while "my pass " is put in
    // braces.
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]()?,*!@]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString braced = value;
    // The doubling comes before the outer braces are added, which must stay single: a;b}c becomes
    // {a;b}}c}.
    braced.replace(u'}', QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

// Qt puts "DSN=" in front of a connection string unless it names a driver or server itself, so a
// string that starts with its own "DSN=" goes to Qt without it.
QString odbcDatabaseName(const QString& address)
{
    const bool namesDriverOrServer = address.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive)
                                     || address.contains(QStringLiteral("SERVER="), Qt::CaseInsensitive);
    // Anchored to the start, so only a leading attribute goes: "DSN=Sales;UID=x" becomes
    // "Sales;UID=x", and Qt puts "DSN=" back. With "SERVER=" anywhere in the text, it is returned
    // whole.
    static const QRegularExpression dsnAttribute(QStringLiteral("^\\s*DSN\\s*=\\s*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (namesDriverOrServer)
        return address;
    QString name = address;
    name.remove(dsnAttribute);
    return name;
}

void configurePostgreSql(QSqlDatabase& connection, const QString& database)
{
    const QString expected = QStringLiteral("postgresql://host[:port]/dbname");
    const QUrl url(database, QUrl::StrictMode);
    const QString name = url.path(QUrl::FullyDecoded).mid(1);
    // User info in the URL is refused as well, so the user name and password come only from
    // configureConnection's own parameters.
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty() || name.contains(u'/') || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty())
        throw badAddress(database, expected);
    connection.setHostName(url.host());
    // QUrl reports -1 when the URL names no port; the connection's port is then left unset.
    if (url.port() != -1)
        connection.setPort(url.port());
    connection.setDatabaseName(name);
}

}  // namespace

Dialect DatabaseTarget::dialect() const
{
    switch (kind) {
    case Kind::PostgreSql: return Dialect::Psql;
    case Kind::Sqlite: return Dialect::Sqlite;
    case Kind::Oracle:
    case Kind::Odbc: break;
    }
    return Dialect::SqlPlus;
}

DatabaseTarget databaseTargetOf(const QString& database)
{
    // Trimmed before the prefix test, so " ODBC: Sales " gives Odbc with the address "Sales". Text
    // without a known prefix, even empty text, becomes an Oracle address unchecked.
    const QString text = database.trimmed();
    if (text.startsWith(odbcPrefix, Qt::CaseInsensitive))
        return {DatabaseTarget::Kind::Odbc, QStringLiteral("QODBC"), text.mid(odbcPrefix.size()).trimmed()};
    if (text.startsWith(postgresPrefix, Qt::CaseInsensitive))
        return {DatabaseTarget::Kind::PostgreSql, QStringLiteral("QPSQL"), text};
    if (text.startsWith(sqlitePrefix, Qt::CaseInsensitive))
        return {DatabaseTarget::Kind::Sqlite, QStringLiteral("QSQLITE"), text.mid(sqlitePrefix.size()).trimmed()};
    return {DatabaseTarget::Kind::Oracle, QStringLiteral("QOCI"), text};
}

void configureConnection(QSqlDatabase& connection, const DatabaseTarget& target, const QString& username,
                         const QString& password, int logonTimeout)
{
    switch (target.kind) {
    case DatabaseTarget::Kind::Oracle:
        connection.setDatabaseName(target.address);
        connection.setUserName(username);
        connection.setPassword(password);
        return;
    case DatabaseTarget::Kind::Odbc:
        // The address has already lost its prefix, so the prefix is all that the message can
        // quote.
        if (target.address.isEmpty())
            throw badAddress(odbcPrefix, QStringLiteral("odbc:<data source name or connection string>"));
        // Qt appends ";UID=" and ";PWD=" as they are; braces keep a ';' in them from ending the value.
        connection.setDatabaseName(odbcDatabaseName(target.address));
        connection.setUserName(odbcValue(username));
        connection.setPassword(odbcValue(password));
        if (logonTimeout > 0)
            connection.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(logonTimeout));
        return;
    case DatabaseTarget::Kind::PostgreSql:
        configurePostgreSql(connection, target.address);
        connection.setUserName(username);
        connection.setPassword(password);
        if (logonTimeout > 0)
            connection.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(logonTimeout));
        return;
    case DatabaseTarget::Kind::Sqlite:
        if (target.address.isEmpty())
            throw badAddress(sqlitePrefix, QStringLiteral("sqlite:<file path>"));
        // SQLite gets only the file path; the user name, password and timeout are not used.
        connection.setDatabaseName(target.address);
        return;
    }
}

}  // namespace zeltorav::oracle
