#include "oracle/session/PostgresBackend.h"

#include "common/Utf8.h"
#include "oracle/language/SqlLexer.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUrl>

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace zeltorav::oracle {
namespace {

const QString commandSavepoint = QStringLiteral("zeltorav_command");
const QString setSavepoint = QStringLiteral("SAVEPOINT ") + commandSavepoint;
const QString moveSavepoint = QStringLiteral("RELEASE SAVEPOINT ") + commandSavepoint + u';' + setSavepoint;
const QString beginWithSavepoint = QStringLiteral("BEGIN;") + setSavepoint;
const QString returnToSavepoint = QStringLiteral("ROLLBACK TO SAVEPOINT ") + commandSavepoint;

// What renews the command savepoint after a command that succeeded, by the command's role: after work the
// savepoint moves past it; the script's own SAVEPOINT, RELEASE or ROLLBACK TO has taken it along or
// stands on it, so only a new one is set; a COMMIT or ROLLBACK has ended it with the transaction.
const QString& savepointAfter(TransactionRole role)
{
    switch (role) {
    case TransactionRole::Work: return moveSavepoint;
    case TransactionRole::Savepoint: return setSavepoint;
    case TransactionRole::Commit:
    case TransactionRole::Rollback: break;
    }
    return beginWithSavepoint;
}

PGconn* handleOf(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw std::runtime_error("The Qt SQL driver gives no handle of its connection.");
    return *static_cast<PGconn* const*>(handle.constData());
}

bool endsInsideLiteralOrComment(const std::string& text)
{
    SqlLexer lexer(Dialect::Psql);
    lexer.startText(text);
    while (lexer.next()) {
    }
    return lexer.insideLiteralOrComment();
}

// Where in the text sent the server found the error (from 1, in characters), 0 when it does not say.
qsizetype errorPosition(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0)
        return 0;
    const char* position =
        PQresultErrorField(*static_cast<PGresult* const*>(handle.constData()), PG_DIAG_STATEMENT_POSITION);
    return position ? std::atoll(position) : 0;
}

}  // namespace

void PostgresBackend::configure(QSqlDatabase& connection, const ConnectionRequest& request)
{
    const QUrl url(request.address, QUrl::StrictMode);
    const QString name = url.path(QUrl::FullyDecoded).mid(1);
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty() || name.contains(u'/') || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty())
        throw badAddress(request.address, request.form);
    connection.setHostName(url.host());
    if (url.port() != -1)
        connection.setPort(url.port());
    connection.setDatabaseName(name);
    connection.setUserName(request.username);
    connection.setPassword(request.password);
    if (request.logonTimeout > 0)
        connection.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(request.logonTimeout));
}

PostgresBackend::PostgresBackend(QSqlDatabase connection, const PasswordMask& mask, const QString& shownDatabase)
    : DatabaseBackend(std::move(connection), mask, shownDatabase), handle_(handleOf(connection_)),
      canceller_(PQgetCancel(handle_), PQfreeCancel)
{
    // libpq's own notice processor writes to standard error, past the run log and its mask.
    PQsetNoticeProcessor(handle_, &PostgresBackend::forwardNotice, this);
}

PostgresBackend::~PostgresBackend()
{
    // The connection is closed after the backend has gone; nothing it says meanwhile may reach this one.
    if (connection_.isOpen())
        PQsetNoticeProcessor(
            handle_, [](void*, const char*) {}, nullptr);
}

void PostgresBackend::forwardNotice(void* backend, const char* message)
{
    QString text = QString::fromUtf8(message);
    while (text.endsWith(u'\n'))
        text.chop(1);
    static_cast<const PostgresBackend*>(backend)->reportServerMessage(text);
}

void PostgresBackend::cancel() noexcept
{
    // What PQcancel could not send is only a command that runs on: there is no one to tell.
    char reason[256];
    if (canceller_)
        PQcancel(canceller_.get(), reason, sizeof reason);
}

bool PostgresBackend::alive()
{
    // The probe only makes libpq notice a lost connection; it may fail on a live one too (in a
    // transaction that a failed command has aborted), so the connection's state decides.
    QSqlQuery(connection_).exec(QStringLiteral("SELECT 1"));
    return connection_.isOpen();
}

// The command goes first in its round trip, so that its result, rows, count and error positions are its
// own. Before a failed command is parsed, nothing of the text sent with it has run, so the savepoint still
// marks the work up to that command.
QSqlQuery PostgresBackend::execute(const std::string& text, const SqlKind& kind)
{
    const TransactionRole role = transactionRoleOf(kind);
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
    QSqlQuery query = forwardOnlyQuery();
    if (!query.exec(sql)) {
        QString failure = messageOf(query.lastError());
        const bool inBookkeeping = appendable && errorPosition(query) > qsizetype(utf8::characterCount(text));
        query = QSqlQuery();
        undoFailedCommand();
        // Only a command that does not end where it should fails in the text after it; its own message
        // comes from running it alone, which fails as well, before anything of it has run.
        if (inBookkeeping) {
            QSqlQuery alone = forwardOnlyQuery();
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

void PostgresBackend::finishCommand(QSqlQuery& query)
{
    if (!pending_)
        return DatabaseBackend::finishCommand(query);
    const PendingCommand command = *pending_;
    pending_.reset();
    // The rest of the command's rows, then the results of the savepoint bookkeeping that followed it.
    while (!query.lastError().isValid() && query.nextResult()) {
    }
    const QSqlError error = query.lastError();
    query.finish();
    keepCommand(command, error.isValid() ? messageOf(error) : QString());
}

void PostgresBackend::commit()
{
    endWork(TransactionRole::Commit);
}

void PostgresBackend::rollback()
{
    endWork(TransactionRole::Rollback);
}

bool PostgresBackend::backslashStrings() const
{
    const char* value = PQparameterStatus(handle_, "standard_conforming_strings");
    return value && std::string_view(value) == "off";
}

bool PostgresBackend::inTransaction() const
{
    return PQtransactionStatus(handle_) != PQTRANS_IDLE;
}

// A command whose caller did not finish it: what it left unread is dropped and its bookkeeping checked.
void PostgresBackend::settleCommand()
{
    if (!pending_)
        return;
    const PendingCommand command = *pending_;
    pending_.reset();
    discardResults();
    const bool failed = PQtransactionStatus(handle_) == PQTRANS_INERROR;
    try {
        keepCommand(command, failed ? QStringLiteral("failed") : QString());
    } catch (const CommandError&) {
        // Nobody asked how it went; the failed command has been undone all the same.
    }
}

void PostgresBackend::keepCommand(const PendingCommand& command, QString failure)
{
    discardResults();
    if (failure.isEmpty() && !command.savepointSent) {
        try {
            runInternal(savepointAfter(command.role));
        } catch (const CommandError& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    const PGTransactionStatusType status = PQtransactionStatus(handle_);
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

void PostgresBackend::prepareCommandSavepoint()
{
    switch (PQtransactionStatus(handle_)) {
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

void PostgresBackend::undoFailedCommand()
{
    discardResults();
    switch (PQtransactionStatus(handle_)) {
    case PQTRANS_INERROR: break;
    case PQTRANS_IDLE: commandSavepointHeld_ = false; return;
    default: return;
    }
    // Without the savepoint the transaction stays failed until the script ends it, as the server says
    // to every command meanwhile.
    if (!commandSavepointHeld_)
        return;
    QSqlQuery back = forwardOnlyQuery();
    if (!back.exec(returnToSavepoint))
        commandSavepointHeld_ = false;
}

void PostgresBackend::endWork(TransactionRole role)
{
    settleCommand();
    if (!inTransaction())
        return;
    commandSavepointHeld_ = false;
    endTransaction(role);
}

// Runs statements of the backend's own, all of them in one round trip.
void PostgresBackend::runInternal(const QString& statement)
{
    QSqlQuery query = forwardOnlyQuery();
    const bool done = query.exec(statement);
    while (done && query.nextResult()) {
    }
    if (!done || query.lastError().isValid())
        throw commandError(messageOf(query.lastError()));
}

void PostgresBackend::discardResults()
{
    while (PGresult* result = PQgetResult(handle_))
        PQclear(result);
}

}  // namespace zeltorav::oracle
