#include "Session.h"

#include "ConnectionSecrets.h"
#include "DatabaseTarget.h"
#include "SqlLexer.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <atomic>

namespace zeltorav::oracle {
namespace {

// The savepoint that lets a failed command on PostgreSQL undo only itself, as Oracle does by itself.
const QString commandSavepoint = QStringLiteral("zeltorav_command");

// The session's cursor while it works; a program without a GUI has no cursor to change.
class WaitCursor {
public:
    explicit WaitCursor(Qt::CursorShape shape)
        : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~WaitCursor()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

QString uniqueConnectionName()
{
    static std::atomic<int> sessions{0};
    return QStringLiteral("zeltorav.session.%1").arg(++sessions);
}

QString messageOf(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

std::runtime_error missingDriver(const DatabaseTarget& target, const QString& shownDatabase)
{
    if (target.kind == DatabaseTarget::Kind::Oracle)
        return std::runtime_error(
            QStringLiteral("Cannot log on to \"%1\": Qt's Oracle driver (QOCI) is not installed. Install Qt's "
                           "Oracle plugin (built against the Oracle Instant Client), or reach Oracle through "
                           "Oracle's ODBC driver with a database of the form odbc:<data source name>.")
                .arg(shownDatabase)
                .toStdString());
    return std::runtime_error(QStringLiteral("Cannot log on to \"%1\": the Qt SQL driver %2 is not installed "
                                             "(installed: %3).")
                                  .arg(shownDatabase, target.driverName,
                                       QSqlDatabase::drivers().join(QStringLiteral(", ")))
                                  .toStdString());
}

bool odbcConnectionDead(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN result = SQLGetConnectAttr(*static_cast<const SQLHANDLE*>(handle.constData()),
                                               SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(result) && dead == SQL_CD_TRUE;
}

// ODBC drivers learn that the server has gone only when they next talk to it, so a probe goes first. A
// probe the database refuses (Oracle has no SELECT without FROM) leaves the connection counted alive.
bool odbcConnectionAlive(const QSqlDatabase& connection)
{
    if (odbcConnectionDead(connection))
        return false;
    return QSqlQuery(connection).exec(QStringLiteral("SELECT 1")) || !odbcConnectionDead(connection);
}

// True while SQLite has a transaction open; SQLite may end one by itself (a failed COMMIT does not, some
// errors do), so its own word counts rather than what the session last did.
bool sqliteInTransaction(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    return sqlite3_get_autocommit(*static_cast<sqlite3* const*>(handle.constData())) == 0;
}

bool startsWithWord(const std::string& sendText, Dialect dialect, std::string_view word)
{
    SqlLexer lexer(dialect);
    lexer.startText(sendText);
    const std::optional<SqlToken> first = lexer.next();
    return first && first->kind == SqlTokenKind::Word
           && sqltext::upperCase(std::string_view(sendText).substr(first->begin, first->end - first->begin))
                  == word;
}

}  // namespace

TOracleSession::TOracleSession(QObject* parent) : QObject(parent), connectionName_(uniqueConnectionName()) {}

TOracleSession::~TOracleSession()
{
    LogOff();
}

void TOracleSession::setLogon(const QString& username, const QString& password, const QString& database)
{
    username_ = username;
    password_ = password;
    database_ = database;
}

QString TOracleSession::username() const
{
    return username_;
}

QString TOracleSession::database() const
{
    return database_;
}

bool TOracleSession::Connected() const
{
    if (!QSqlDatabase::contains(connectionName_))
        return false;
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    switch (connected_.kind) {
    case DatabaseTarget::Kind::Sqlite: return true;
    case DatabaseTarget::Kind::Odbc: return odbcConnectionAlive(db);
    case DatabaseTarget::Kind::PostgreSql:
        // The probe only makes libpq notice a lost connection; it may fail on a live one too (in a
        // transaction that a failed command has aborted), so the connection's state decides.
        QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
        return db.isOpen();
    case DatabaseTarget::Kind::Oracle: return QSqlQuery(db).exec(QStringLiteral("SELECT 1 FROM DUAL"));
    }
    return false;
}

void TOracleSession::LogOn()
{
    LogOff();

    const QString shownDatabase = withoutPassword(withoutConnectionSecrets(database_.trimmed()));
    if (shownDatabase.isEmpty())
        throw std::runtime_error("Cannot log on: no database was given.");
    const DatabaseTarget target = databaseTargetOf(database_);
    if (!QSqlDatabase::isDriverAvailable(target.driverName))
        throw missingDriver(target, shownDatabase);

    WaitCursor cursor(Cursor);
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(target.driverName, connectionName_);
        configureConnection(db, target, username_, password_, LogonTimeout);
        QElapsedTimer waited;
        waited.start();
        if (!db.open()) {
            const QString as = username_.isEmpty() ? QString() : QStringLiteral(" as %1").arg(username_);
            // The drivers' own word for it is a bare "timeout expired".
            const QString silence = LogonTimeout > 0 && waited.elapsed() >= LogonTimeout * 1000LL
                                        ? QStringLiteral(" (no answer within %1 seconds)").arg(LogonTimeout)
                                        : QString();
            throw std::runtime_error(
                withoutPassword(QStringLiteral("Cannot log on to \"%1\"%2: %3%4")
                                    .arg(shownDatabase, as, messageOf(db.lastError()), silence))
                    .toStdString());
        }
    } catch (...) {
        releaseConnection();
        throw;
    }
    connected_ = target;
    transactionOpen_ = false;
}

void TOracleSession::LogOff()
{
    if (!Connected())
        return releaseConnection();
    // ODBC drivers refuse to disconnect in the middle of a transaction, and the connection would leak.
    if (inTransaction() && (RollbackOnDisconnect || connected_.kind == DatabaseTarget::Kind::Odbc))
        connection().rollback();
    releaseConnection();
}

void TOracleSession::endIfConnectionLost(const QString& reason)
{
    if (!QSqlDatabase::contains(connectionName_) || Connected())
        return;
    releaseConnection();
    throw std::runtime_error(withoutPassword(QStringLiteral("The connection to \"%1\" was lost: %2\nThe script was "
                                                           "stopped; what it had not committed is not kept.")
                                                 .arg(withoutConnectionSecrets(database_.trimmed()), reason))
                                 .toStdString());
}

Dialect TOracleSession::dialect() const
{
    if (QSqlDatabase::contains(connectionName_))
        return connected_.dialect();
    return databaseTargetOf(database_).dialect();
}

QSqlDatabase TOracleSession::connection() const
{
    return QSqlDatabase::database(connectionName_, false);
}

QSqlQuery TOracleSession::execute(const std::string& sendText, const SqlKind& kind)
{
    requireConnection();
    WaitCursor cursor(Cursor);
    QString text = QString::fromUtf8(sendText);
    if (ConvertCRLF)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const TransactionRole role = roleOf(sendText, kind);
    // SQLite refuses a second BEGIN, and the session's open transaction is already what a script's own
    // BEGIN asks for; with none open, the script's BEGIN opens it as written (DEFERRED, IMMEDIATE ...).
    if (connected_.kind == DatabaseTarget::Kind::Sqlite && startsWithWord(sendText, Dialect::Sqlite, "BEGIN"))
        return inTransaction() ? QSqlQuery(connection()) : runDirect(text, role);
    openTransaction();

    switch (connected_.kind) {
    case DatabaseTarget::Kind::Odbc:
        // In manual-commit mode ODBC ends a transaction through the driver, not through SQL text.
        if (role == TransactionRole::Commit || role == TransactionRole::Rollback) {
            endTransaction(role);
            return QSqlQuery(connection());
        }
        return runDirect(text, role);
    case DatabaseTarget::Kind::PostgreSql: return runInSavepoint(text, role);
    case DatabaseTarget::Kind::Sqlite:
    case DatabaseTarget::Kind::Oracle: break;
    }
    return runDirect(text, role);
}

void TOracleSession::commit()
{
    requireConnection();
    if (inTransaction())
        endTransaction(TransactionRole::Commit);
}

void TOracleSession::rollback()
{
    requireConnection();
    if (inTransaction())
        endTransaction(TransactionRole::Rollback);
}

QString TOracleSession::withoutPassword(QString text) const
{
    if (!password_.isEmpty())
        text.replace(password_, QStringLiteral("********"));
    return text;
}

TOracleSession::TransactionRole TOracleSession::roleOf(const std::string& sendText, const SqlKind& kind) const
{
    switch (kind.verb) {
    case SqlVerb::Commit: return TransactionRole::Commit;
    case SqlVerb::Rollback: return kind.toSavepoint ? TransactionRole::Savepoint : TransactionRole::Rollback;
    case SqlVerb::Savepoint: return TransactionRole::Savepoint;
    default: return startsWithWord(sendText, Dialect::Psql, "RELEASE") ? TransactionRole::Savepoint : TransactionRole::Work;
    }
}

QSqlQuery TOracleSession::runDirect(const QString& text, TransactionRole role)
{
    // Queries are made after the transaction is open: QOCI takes the transaction state into the query.
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    const bool done = query.exec(text);
    // QPSQL and QSQLITE see their transaction ended by the script's own COMMIT or ROLLBACK; Oracle starts
    // the next one by itself.
    if ((role == TransactionRole::Commit || role == TransactionRole::Rollback)
        && connected_.kind != DatabaseTarget::Kind::Oracle)
        transactionOpen_ = false;
    if (!done)
        throw CommandError(withoutPassword(messageOf(query.lastError())).toStdString());
    return query;
}

QSqlQuery TOracleSession::runInSavepoint(const QString& text, TransactionRole role)
{
    runInternal(QStringLiteral("SAVEPOINT ") + commandSavepoint);
    // Not forward-only: QPSQL would then read the rows one by one, and the savepoint's release would
    // discard them before the runner has read them.
    QSqlQuery query(connection());
    const bool done = query.exec(text);
    if (role == TransactionRole::Commit || role == TransactionRole::Rollback)
        transactionOpen_ = false;
    if (!done) {
        // After a failed COMMIT the transaction may be gone with the savepoint; then there is nothing to undo.
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + commandSavepoint);
        QSqlQuery(connection()).exec(QStringLiteral("RELEASE SAVEPOINT ") + commandSavepoint);
        throw CommandError(withoutPassword(messageOf(query.lastError())).toStdString());
    }
    // A SAVEPOINT, RELEASE or ROLLBACK TO of the script's own has taken the savepoint along or stands on
    // it; releasing it would take the script's savepoint with it.
    if (role == TransactionRole::Work)
        runInternal(QStringLiteral("RELEASE SAVEPOINT ") + commandSavepoint);
    return query;
}

void TOracleSession::endTransaction(TransactionRole role)
{
    QSqlDatabase db = connection();
    const bool done = role == TransactionRole::Commit ? db.commit() : db.rollback();
    transactionOpen_ = false;
    if (!done)
        throw CommandError(withoutPassword(messageOf(db.lastError())).toStdString());
}

bool TOracleSession::inTransaction() const
{
    if (connected_.kind == DatabaseTarget::Kind::Sqlite)
        return sqliteInTransaction(connection());
    return transactionOpen_;
}

void TOracleSession::openTransaction()
{
    if (inTransaction())
        return;
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw std::runtime_error(withoutPassword(QStringLiteral("Cannot start a transaction on \"%1\": %2")
                                                     .arg(withoutConnectionSecrets(database_),
                                                          messageOf(db.lastError())))
                                     .toStdString());
    transactionOpen_ = true;
}

void TOracleSession::runInternal(const QString& statement)
{
    QSqlQuery query(connection());
    if (!query.exec(statement))
        throw CommandError(withoutPassword(messageOf(query.lastError())).toStdString());
}

void TOracleSession::requireConnection() const
{
    if (!QSqlDatabase::contains(connectionName_) || !connection().isOpen())
        throw std::runtime_error("The session is not logged on to a database.");
}

void TOracleSession::releaseConnection()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    connection().close();
    QSqlDatabase::removeDatabase(connectionName_);
    transactionOpen_ = false;
}

}  // namespace zeltorav::oracle
