#include "oracle/session/OdbcBackend.h"

#include "oracle/session/DriverMessages.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace zeltorav::oracle {
namespace {

// An ODBC attribute value as the connection string needs it: in braces, with '}' doubled, when it holds
// characters that would otherwise end it or start another attribute.
QString odbcValue(const QString& value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]()?,*!@]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString braced = value;
    braced.replace(u'}', QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

// Qt puts "DSN=" in front of a connection string unless it names a driver or server itself, so a
// string that starts with its own "DSN=" goes to Qt without it.
QString odbcDatabaseName(const QString& address)
{
    const bool namesDriverOrServer = address.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive)
                                     || address.contains(QStringLiteral("SERVER="), Qt::CaseInsensitive);
    static const QRegularExpression dsnAttribute(QStringLiteral("^\\s*DSN\\s*=\\s*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (namesDriverOrServer)
        return address;
    QString name = address;
    name.remove(dsnAttribute);
    return name;
}

SQLHANDLE odbcHandleOf(const QVariant& handle)
{
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

SQLHANDLE connectionHandleOf(const QSqlDatabase& connection)
{
    return odbcHandleOf(connection.driver()->handle());
}

bool connectionDead(const QSqlDatabase& connection)
{
    const SQLHANDLE handle = connectionHandleOf(connection);
    if (handle == nullptr)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN result = SQLGetConnectAttr(handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(result) && dead == SQL_CD_TRUE;
}

}  // namespace

OdbcBackend::OdbcBackend(QSqlDatabase connection, const PasswordMask& mask, QString shownDatabase)
    : DatabaseBackend(std::move(connection), mask, std::move(shownDatabase)),
      connectionHandle_(connectionHandleOf(connection_))
{
}

void OdbcBackend::cancel() noexcept
{
    running_.use([](void* statement) { SQLCancel(statement); });
}

void OdbcBackend::configure(QSqlDatabase& connection, const ConnectionRequest& request)
{
    if (request.address.isEmpty())
        throw badAddress(request.form.prefix, request.form);
    // Qt appends ";UID=" and ";PWD=" as they are; braces keep a ';' in them from ending the value.
    connection.setDatabaseName(odbcDatabaseName(request.address));
    connection.setUserName(odbcValue(request.username));
    connection.setPassword(odbcValue(request.password));
    if (request.logonTimeout > 0)
        connection.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(request.logonTimeout));
}

// ODBC drivers learn that the server has gone only when they next talk to it, so a probe goes first. A
// probe the database refuses (Oracle has no SELECT without FROM) leaves the connection counted alive.
bool OdbcBackend::runsPlSql() const
{
    return connection_.driver()->dbmsType() == QSqlDriver::Oracle;
}

bool OdbcBackend::alive()
{
    if (connectionDead(connection_))
        return false;
    return QSqlQuery(connection_).exec(QStringLiteral("SELECT 1")) || !connectionDead(connection_);
}

QSqlQuery OdbcBackend::execute(const std::string& text, const SqlKind& kind)
{
    openTransaction();
    // In manual-commit mode ODBC ends a transaction through the driver, not through SQL text.
    const TransactionRole role = transactionRoleOf(kind);
    if (role == TransactionRole::Commit || role == TransactionRole::Rollback) {
        endTransaction(role);
        return QSqlQuery(connection_);
    }
    return runCancellable(QString::fromUtf8(text));
}

// Qt makes the statement handle only once the command is prepared: prepared first, it is known to cancel
// while the command runs.
QSqlQuery OdbcBackend::runCancellable(const QString& text)
{
    // Qt also warns of a prepared command that fails, which the command's error says already.
    const DriverMessageListener warnings([this](const QString& message) {
        if (!message.startsWith(QLatin1String("QODBCResult::prepare: Unable to prepare statement"))
            && !message.startsWith(QLatin1String("QODBCResult::exec: Unable to execute statement")))
            reportServerMessage(message);
    });
    QSqlQuery query = forwardOnlyQuery();
    if (!query.prepare(text))
        throw commandError(messageOf(query.lastError()));
    running_.set(odbcHandleOf(query.result()->handle()));
    const bool ran = query.exec();
    running_.clear();
    if (!ran)
        throw commandError(messageOf(query.lastError()));
    return query;
}

void OdbcBackend::prepareLogOff()
{
    if (inTransaction())
        connection_.rollback();
}

}  // namespace zeltorav::oracle
