#include "ScratchDatabases.h"

#include "PostgresServer.h"
#include "Session.h"

#include <QFile>
#include <QTemporaryDir>

namespace zeltorav::testsupport {

QString sqliteFile(const char* name)
{
    static QTemporaryDir folder;
    QFile::remove(folder.filePath(name));
    return folder.filePath(name);
}

QString postgresDatabase(const char* name)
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

}  // namespace zeltorav::testsupport
