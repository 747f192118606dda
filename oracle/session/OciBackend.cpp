/*
 * Runs commands through QOCI with the base class's transaction handling. configure copies the
 * request's values as they are, without checking the address.
 */
#include "oracle/session/OciBackend.h"

namespace zeltorav::oracle {

void OciBackend::configure(QSqlDatabase& connection, const ConnectionRequest& request)
{
    connection.setDatabaseName(request.address);
    connection.setUserName(request.username);
    connection.setPassword(request.password);
}

QString OciBackend::missingDriverAdvice()
{
    return QStringLiteral(
        "Qt's Oracle driver (QOCI) is not installed. Install Qt's Oracle plugin (built against the "
        "Oracle Instant Client), or reach Oracle through Oracle's ODBC driver with a database of "
        "the form odbc:<data source name>.");
}

bool OciBackend::alive()
{
    return QSqlQuery(connection_).exec(QStringLiteral("SELECT 1 FROM DUAL"));
}

QSqlQuery OciBackend::execute(const std::string& text, const SqlKind&)
{
    // A COMMIT in the script runs as plain text and leaves the base class's flag set, so later
    // commands skip the driver's transaction() until commit() or rollback() clears it.
    openTransaction();
    return runDirect(QString::fromUtf8(text));
}

}  // namespace zeltorav::oracle
