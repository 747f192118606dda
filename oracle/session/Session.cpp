#include "oracle/session/Session.h"

#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/session/DatabaseTarget.h"
#include "oracle/language/SqlLexer.h"
#include "oracle/session/SqliteStatement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QStringList>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace zeltorav::oracle {
namespace {

// The savepoint that lets a failed command on PostgreSQL undo only itself, as Oracle does by itself, and
// the session's statements that keep it.
const QString commandSavepoint = QStringLiteral("zeltorav_command");
const QString setSavepoint = QStringLiteral("SAVEPOINT ") + commandSavepoint;
const QString moveSavepoint = QStringLiteral("RELEASE SAVEPOINT ") + commandSavepoint + u';' + setSavepoint;
const QString beginWithSavepoint = QStringLiteral("BEGIN;") + setSavepoint;
const QString returnToSavepoint = QStringLiteral("ROLLBACK TO SAVEPOINT ") + commandSavepoint;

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

std::string withLineFeeds(const std::string& text)
{
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        converted.push_back(text[i]);
    }
    return converted;
}

bool endsInsideLiteralOrComment(const std::string& text)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(text);
    while (lexer.next()) {
    }
    return lexer.insideLiteralOrComment();
}

// The characters of UTF-8 text, as the server counts positions in it.
qsizetype characterCount(const std::string& text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Where in the text sent the server found the error (from 1), 0 when it does not say.
qsizetype errorPosition(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0)
        return 0;
    const char* position = PQresultErrorField(*static_cast<PGresult* const*>(handle.constData()), PG_DIAG_STATEMENT_POSITION);
    return position ? std::atoll(position) : 0;
}

// Rows are read as they come, and on PostgreSQL the results after the first wait for nextResult().
QSqlQuery forwardOnlyQuery(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    return query;
}

void discardResults(PGconn* connection)
{
    while (PGresult* result = PQgetResult(connection))
        PQclear(result);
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
    passwordUtf8_ = password.toStdString();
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

    const QString shown = shownDatabase();
    if (shown.isEmpty())
        throw std::runtime_error("Cannot log on: no database was given.");
    const DatabaseTarget target = databaseTargetOf(database_);
    if (!QSqlDatabase::isDriverAvailable(target.driverName))
        throw missingDriver(target, shown);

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
                                    .arg(shown, as, messageOf(db.lastError()), silence))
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
                                                 .arg(shownDatabase(), reason))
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
    OpenConnection& open = openConnection();
    WaitCursor cursor(Cursor);
    std::string converted;
    if (ConvertCRLF && sendText.find('\r') != std::string::npos)
        converted = withLineFeeds(sendText);
    const std::string& text = converted.empty() ? sendText : converted;
    const TransactionRole role = roleOf(kind);

    switch (connected_.kind) {
    case DatabaseTarget::Kind::Sqlite:
        // SQLite refuses a second BEGIN, and the session's open transaction is already what a script's own
        // BEGIN asks for; with none open, the script's BEGIN opens it as written (DEFERRED, IMMEDIATE ...).
        if (kind.verb == SqlVerb::Begin)
            return inTransaction() ? QSqlQuery(open.database) : runOnSqlite(text);
        openTransaction();
        return runOnSqlite(text);
    case DatabaseTarget::Kind::PostgreSql: return runInSavepoint(text, role);
    case DatabaseTarget::Kind::Odbc:
        openTransaction();
        // In manual-commit mode ODBC ends a transaction through the driver, not through SQL text.
        if (role == TransactionRole::Commit || role == TransactionRole::Rollback) {
            endTransaction(role);
            return QSqlQuery(open.database);
        }
        return runDirect(QString::fromUtf8(text));
    case DatabaseTarget::Kind::Oracle: break;
    }
    openTransaction();
    return runDirect(QString::fromUtf8(text));
}

void TOracleSession::finishCommand(QSqlQuery& query)
{
    if (connected_.kind != DatabaseTarget::Kind::PostgreSql || !pending_) {
        const QSqlError error = query.lastError();
        query.finish();
        if (error.isValid())
            throw commandError(messageOf(error));
        return;
    }
    const PendingCommand command = *pending_;
    pending_.reset();
    // The rest of the command's rows, then the results of the savepoint bookkeeping that followed it.
    while (!query.lastError().isValid() && query.nextResult()) {
    }
    const QSqlError error = query.lastError();
    query.finish();
    keepCommand(command, error.isValid() ? messageOf(error) : QString());
}

void TOracleSession::commit()
{
    openConnection();
    settleCommand();
    if (inTransaction())
        endTransaction(TransactionRole::Commit);
}

void TOracleSession::rollback()
{
    openConnection();
    settleCommand();
    if (inTransaction())
        endTransaction(TransactionRole::Rollback);
}

QString TOracleSession::withoutPassword(QString text) const
{
    if (!password_.isEmpty())
        text.replace(password_, QStringLiteral("********"));
    return text;
}

std::string TOracleSession::withoutPassword(std::string_view utf8) const
{
    std::string text;
    while (!passwordUtf8_.empty()) {
        const std::size_t found = utf8.find(passwordUtf8_);
        if (found == std::string_view::npos)
            break;
        text.append(utf8.substr(0, found)).append("********");
        utf8.remove_prefix(found + passwordUtf8_.size());
    }
    return text.append(utf8);
}

QString TOracleSession::shownDatabase() const
{
    return withoutPassword(withoutConnectionSecrets(database_.trimmed()));
}

CommandError TOracleSession::commandError(const QString& message) const
{
    return CommandError(withoutPassword(message).toStdString());
}

bool TOracleSession::containsPassword(std::string_view utf8) const
{
    return !passwordUtf8_.empty() && utf8.find(passwordUtf8_) != std::string_view::npos;
}

TOracleSession::TransactionRole TOracleSession::roleOf(const SqlKind& kind)
{
    switch (kind.verb) {
    case SqlVerb::Commit: return TransactionRole::Commit;
    case SqlVerb::Rollback: return kind.toSavepoint ? TransactionRole::Savepoint : TransactionRole::Rollback;
    case SqlVerb::Savepoint:
    case SqlVerb::Release: return TransactionRole::Savepoint;
    default: return TransactionRole::Work;
    }
}

// What renews the command savepoint after a command that succeeded, by the command's role: after work the
// savepoint moves past it; the script's own SAVEPOINT, RELEASE or ROLLBACK TO has taken it along or
// stands on it, so only a new one is set; a COMMIT or ROLLBACK has ended it with the transaction.
const QString& TOracleSession::savepointAfter(TransactionRole role)
{
    switch (role) {
    case TransactionRole::Work: return moveSavepoint;
    case TransactionRole::Savepoint: return setSavepoint;
    case TransactionRole::Commit:
    case TransactionRole::Rollback: break;
    }
    return beginWithSavepoint;
}

TOracleSession::OpenConnection& TOracleSession::openConnection()
{
    if (!open_) {
        if (!QSqlDatabase::contains(connectionName_) || !connection().isOpen())
            throw std::runtime_error("The session is not logged on to a database.");
        OpenConnection open;
        open.database = connection();
        const QVariant handle = open.database.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            open.sqlite = *static_cast<sqlite3* const*>(handle.constData());
            open.sqliteStatements = std::make_shared<SqliteStatements>(open.sqlite);
        } else if (qstrcmp(handle.typeName(), "pg_conn*") == 0) {
            open.postgres = *static_cast<PGconn* const*>(handle.constData());
        }
        // Without its handle the session could neither see its transaction nor keep commands apart.
        if ((connected_.kind == DatabaseTarget::Kind::Sqlite && !open.sqlite)
            || (connected_.kind == DatabaseTarget::Kind::PostgreSql && !open.postgres))
            throw std::runtime_error("The Qt SQL driver gives no handle of its connection.");
        open_ = std::move(open);
    } else if (!open_->database.isOpen()) {
        throw std::runtime_error("The session is not logged on to a database.");
    }
    return *open_;
}

// ODBC and Oracle: a COMMIT or ROLLBACK of the script goes through the driver on ODBC, and Oracle starts
// the next transaction by itself, so the session's transaction stays as it was.
QSqlQuery TOracleSession::runDirect(const QString& text)
{
    // Queries are made after the transaction is open: QOCI takes the transaction state into the query.
    QSqlQuery query = forwardOnlyQuery(open_->database);
    const bool done = query.exec(text);
    if (!done)
        throw commandError(messageOf(query.lastError()));
    return query;
}

QSqlQuery TOracleSession::runOnSqlite(const std::string& text)
{
    auto statement = std::make_unique<SqliteStatement>(open_->database.driver(), open_->sqlite, open_->sqliteStatements);
    if (!statement->run(text))
        throw commandError(statement->errorMessage());
    return QSqlQuery(statement.release());
}

// PostgreSQL undoes nothing of a failed command by itself: the whole transaction fails with it. So the
// session keeps a savepoint that marks the work of every command so far, renews it right after each
// command in the command's own round trip (the command first, so that its result, rows, count and error
// positions are its own), and returns to it only after a failure. Before a failed command is parsed,
// nothing of the text sent with it has run, so the savepoint still marks the work up to that command.
QSqlQuery TOracleSession::runInSavepoint(const std::string& text, TransactionRole role)
{
    settleCommand();
    prepareCommandSavepoint();
    // A command that ends in an open literal or comment would swallow the bookkeeping after it.
    const bool appendable = !endsInsideLiteralOrComment(text);
    QString sql = QString::fromUtf8(text);
    if (appendable) {
        const QString& after = savepointAfter(role);
        sql.reserve(sql.size() + 2 + after.size());
        sql.append(u'\n').append(u';').append(after);
    }
    // Forward only: the first result is the command's, its rows are read as they come, and the results of
    // the bookkeeping wait behind them.
    QSqlQuery query = forwardOnlyQuery(open_->database);
    if (!query.exec(sql)) {
        QString failure = messageOf(query.lastError());
        const bool inBookkeeping = appendable && errorPosition(query) > characterCount(text);
        query = QSqlQuery();
        undoFailedCommand();
        // Only a command that does not end where it should fails in the text after it; its own message
        // comes from running it alone, which fails as well, before anything of it has run.
        if (inBookkeeping) {
            QSqlQuery alone = forwardOnlyQuery(open_->database);
            if (!alone.exec(QString::fromUtf8(text)))
                failure = messageOf(alone.lastError());
            alone = QSqlQuery();
            undoFailedCommand();
        }
        throw commandError(failure);
    }
    pending_ = PendingCommand{role, appendable};
    return query;
}

// A command whose caller did not finish it: what it left unread is dropped and its bookkeeping checked.
void TOracleSession::settleCommand()
{
    if (!pending_)
        return;
    const PendingCommand command = *pending_;
    pending_.reset();
    discardResults(open_->postgres);
    const bool failed = PQtransactionStatus(open_->postgres) == PQTRANS_INERROR;
    try {
        keepCommand(command, failed ? QStringLiteral("failed") : QString());
    } catch (const CommandError&) {
        // Nobody asked how it went; the failed command has been undone all the same.
    }
}

void TOracleSession::keepCommand(const PendingCommand& command, QString failure)
{
    discardResults(open_->postgres);
    if (failure.isEmpty() && !command.savepointSent) {
        try {
            runInternal(savepointAfter(command.role));
        } catch (const CommandError& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    const PGTransactionStatusType status = PQtransactionStatus(open_->postgres);
    if (!failure.isEmpty()) {
        // A command that ended the transaction itself (PREPARE TRANSACTION) leaves the bookkeeping after
        // it nothing to stand on; the command has done its work.
        if (status == PQTRANS_IDLE) {
            commandSavepointHeld_ = false;
            return;
        }
        undoFailedCommand();
        throw commandError(failure);
    }
    commandSavepointHeld_ = status == PQTRANS_INTRANS;
}

void TOracleSession::prepareCommandSavepoint()
{
    switch (PQtransactionStatus(open_->postgres)) {
    case PQTRANS_IDLE:
        runInternal(beginWithSavepoint);
        commandSavepointHeld_ = true;
        return;
    case PQTRANS_INTRANS:
        if (!commandSavepointHeld_)
            runInternal(setSavepoint);
        commandSavepointHeld_ = true;
        return;
    default:
        // A failed transaction or a lost connection: the command meets it itself and says so.
        return;
    }
}

void TOracleSession::undoFailedCommand()
{
    discardResults(open_->postgres);
    switch (PQtransactionStatus(open_->postgres)) {
    case PQTRANS_INERROR:
        break;
    case PQTRANS_IDLE:
        commandSavepointHeld_ = false;
        return;
    default: return;
    }
    // Without the savepoint the transaction stays failed until the script ends it, as the server says
    // to every command meanwhile.
    if (!commandSavepointHeld_)
        return;
    QSqlQuery back = forwardOnlyQuery(open_->database);
    if (!back.exec(returnToSavepoint))
        commandSavepointHeld_ = false;
}

void TOracleSession::endTransaction(TransactionRole role)
{
    QSqlDatabase& db = open_->database;
    const bool done = role == TransactionRole::Commit ? db.commit() : db.rollback();
    transactionOpen_ = false;
    commandSavepointHeld_ = false;
    if (!done)
        throw commandError(messageOf(db.lastError()));
}

bool TOracleSession::inTransaction() const
{
    switch (connected_.kind) {
    case DatabaseTarget::Kind::Sqlite:
        // SQLite may end a transaction by itself (a failed COMMIT does not, some errors do), so its own
        // word counts rather than what the session last did.
        return open_ && sqlite3_get_autocommit(open_->sqlite) == 0;
    case DatabaseTarget::Kind::PostgreSql:
        return open_ && PQtransactionStatus(open_->postgres) != PQTRANS_IDLE;
    case DatabaseTarget::Kind::Odbc:
    case DatabaseTarget::Kind::Oracle: break;
    }
    return transactionOpen_;
}

void TOracleSession::openTransaction()
{
    if (inTransaction())
        return;
    QSqlDatabase& db = open_->database;
    if (!db.transaction())
        throw std::runtime_error(withoutPassword(QStringLiteral("Cannot start a transaction on \"%1\": %2")
                                                     .arg(shownDatabase(),
                                                          messageOf(db.lastError())))
                                     .toStdString());
    transactionOpen_ = true;
}

// Runs statements of the session's own, all of them in one round trip.
void TOracleSession::runInternal(const QString& statement)
{
    QSqlQuery query = forwardOnlyQuery(open_->database);
    const bool done = query.exec(statement);
    while (done && query.nextResult()) {
    }
    if (!done || query.lastError().isValid())
        throw commandError(messageOf(query.lastError()));
}

void TOracleSession::releaseConnection()
{
    pending_.reset();
    commandSavepointHeld_ = false;
    if (open_ && open_->sqliteStatements)
        open_->sqliteStatements->closeAll();
    open_.reset();
    if (!QSqlDatabase::contains(connectionName_))
        return;
    connection().close();
    QSqlDatabase::removeDatabase(connectionName_);
    transactionOpen_ = false;
}

}  // namespace zeltorav::oracle
