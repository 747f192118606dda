/*
 * Prepares empty databases and the text that names them for a logon. ScratchDatabase::prepare
 * picks by kind: SQLite kinds get a fresh file, PostgreSQL kinds a recreated database on the
 * shared server, and the ODBC kinds also register a data source that points at it. The username
 * and password then come from the same object, so one test can run unchanged against each kind.
 */
#include "tests/support/ScratchDatabases.h"

#include "oracle/session/Session.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace zeltorav::testsupport {
namespace {

// A data source goes into odbc.ini once, however often its database is made empty again.
bool isNewDataSource(const std::string& name)
{
    // The set lives as long as the program; insert reports true only the first time a name comes
    // in.
    static std::set<std::string> added;
    return added.insert(name).second;
}

}  // namespace

QString sqliteFile(const std::string& name)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromStdString(name));
    QFile::remove(path);
    return path;
}

QString postgresDatabase(const std::string& name)
{
    PostgresServer::shared().recreateDatabase(name);
    return QString::fromStdString(PostgresServer::shared().databaseUrl(name));
}

void logOnAsPostgresSuperuser(oracle::TOracleSession& session, const QString& database)
{
    session.setLogon(QString::fromStdString(PostgresServer::superuser()),
                     QString::fromStdString(PostgresServer::superuserPassword()), database);
    session.LogOn();
}

std::string ScratchDatabase::name() const
{
    switch (kind) {
    case Kind::Sqlite: return "SQLite";
    case Kind::Postgres: return "PostgreSQL";
    case Kind::OdbcSqlite: return "OdbcSQLite";
    case Kind::OdbcPostgres: return "OdbcPostgreSQL";
    }
    return "?";
}

QString ScratchDatabase::prepare() const
{
    switch (kind) {
    case Kind::Sqlite: return QStringLiteral("sqlite:") + sqliteFile(prefix + "_direct.db");
    case Kind::Postgres: return postgresDatabase(prefix + "_direct");
    // With prefix "run" the file is run_odbc.db and the result "odbc:run_sqlite". The file's path
    // is the same on every call, so the data source registered by the first call still fits after
    // the file is removed.
    case Kind::OdbcSqlite: {
        const std::string file = sqliteFile(prefix + "_odbc.db").toStdString();
        const std::string dataSource = prefix + "_sqlite";
        if (isNewDataSource(dataSource))
            OdbcDataSource::shared().addSqlite(dataSource, file);
        return QStringLiteral("odbc:") + QString::fromStdString(dataSource);
    }
    case Kind::OdbcPostgres: {
        // Called only to empty the database; its direct URL is not needed, as the data source
        // finds the database by port and name.
        postgresDatabase(prefix + "_odbc");
        const std::string dataSource = prefix + "_pg";
        if (isNewDataSource(dataSource))
            OdbcDataSource::shared().addPostgres(dataSource, PostgresServer::shared().port(), prefix + "_odbc");
        return QStringLiteral("odbc:") + QString::fromStdString(dataSource);
    }
    }
    return {};
}

QString ScratchDatabase::username() const
{
    return postgres() ? QString::fromStdString(PostgresServer::superuser()) : QString();
}

QString ScratchDatabase::password() const
{
    return postgres() ? QString::fromStdString(PostgresServer::superuserPassword()) : QString();
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScratchDatabase.
void PrintTo(const ScratchDatabase& database, std::ostream* out)
{
    *out << database.name();
}

std::vector<ScratchDatabase> everyScratchDatabase(const std::string& prefix)
{
    using Kind = ScratchDatabase::Kind;
    return {{Kind::Sqlite, prefix}, {Kind::Postgres, prefix}, {Kind::OdbcSqlite, prefix}, {Kind::OdbcPostgres, prefix}};
}

}  // namespace zeltorav::testsupport
