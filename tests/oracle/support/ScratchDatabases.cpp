#include "ScratchDatabases.h"

#include "PostgresServer.h"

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

}  // namespace zeltorav::testsupport
