#include "oracle/session/PostgresBackend.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/session/PostgresConnectionString.h"
#include "oracle/session/PostgresSavepoint.h"

#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace zeltorav::oracle {
namespace {

const QString setSavepoint = QString::fromLatin1(commandSavepoint::set);
const QString moveSavepoint = QString::fromLatin1(commandSavepoint::release) + u';' + setSavepoint;
const QString beginWithSavepoint = QStringLiteral("BEGIN;") + setSavepoint;
const QString returnToSavepoint = QString::fromLatin1(commandSavepoint::returnTo);

PGconn* handleOf(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw std::runtime_error("The Qt SQL driver gives no handle of its connection.");
    return *static_cast<PGconn* const*>(handle.constData());
}

// The server's message of a failed result, as Qt's driver gives it for a query.
QString resultMessage(const PGresult* result)
{
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

}  // namespace

void PostgresBackend::configure(QSqlDatabase& connection, const ConnectionRequest& request)
{
    configurePostgresConnection(connection, request);
}

PostgresBackend::PostgresBackend(QSqlDatabase connection, const PasswordMask& mask, const QString& shownDatabase)
    : DatabaseBackend(std::move(connection), mask, shownDatabase), handle_(handleOf(connection_)),
      canceller_(PQgetCancel(handle_), PQfreeCancel)
{
    if (PostgresPipeline::supported(handle_))
        pipeline_ = std::make_unique<PostgresPipeline>(handle_);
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
    const auto* self = static_cast<const PostgresBackend*>(backend);
    // A notice of a command sent ahead is written with that command's outcome, where it stands in the script.
    if (!self->pipeline_ || !self->pipeline_->takeServerMessage(text))
        self->reportServerMessage(text);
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
    if (pipeline_ && pipeline_->active()) {
        pipeline_->settle();
        // The pipeline has just had the server's answer, or libpq's word that the link is gone.
        return PQstatus(handle_) != CONNECTION_BAD;
    }
    // The probe only makes libpq notice a lost connection; it may fail on a live one too (in a
    // transaction that a failed command has aborted), so the connection's state decides.
    QSqlQuery(connection_).exec(QStringLiteral("SELECT 1"));
    return connection_.isOpen();
}

// The command goes alone, so that its result, rows, count and error positions are its own and a command
// that may not run in a transaction block is not in one; the savepoint bookkeeping follows it.
QSqlQuery PostgresBackend::execute(const std::string& text, const SqlKind& kind)
{
    startCommand(kind);
    QSqlQuery query = forwardOnlyQuery();
    if (!query.exec(QString::fromUtf8(text))) {
        const QString failure = messageOf(query.lastError());
        query = QSqlQuery();
        undoFailedCommand();
        throw commandError(failure);
    }
    pending_ = PendingCommand{transactionRoleOf(kind)};
    return query;
}

// libpq's copy protocol on the driver's connection, which Qt's driver does not speak: the data go
// in and the rows come out in the command's own round trip.
long long PostgresBackend::copy(const std::string& text, const SqlKind& kind, const CopyInput& input,
                                const std::function<void(const QString&)>& rowOutput)
{
    startCommand(kind);
    if (!PQsendQuery(handle_, text.c_str()))
        throw commandError(QString::fromUtf8(PQerrorMessage(handle_)).trimmed());
    QString failure;
    long long rows = -1;
    while (PGresult* result = PQgetResult(handle_)) {
        switch (PQresultStatus(result)) {
        case PGRES_COPY_IN: sendCopyData(input); break;
        case PGRES_COPY_OUT: receiveCopyData(rowOutput); break;
        case PGRES_COMMAND_OK:
            if (*PQcmdTuples(result))
                rows = std::atoll(PQcmdTuples(result));
            break;
        case PGRES_BAD_RESPONSE:
        case PGRES_NONFATAL_ERROR:
        case PGRES_FATAL_ERROR:
            if (failure.isEmpty())
                failure = resultMessage(result);
            break;
        default: break;
        }
        PQclear(result);
    }
    if (!failure.isEmpty()) {
        undoFailedCommand();
        throw commandError(failure);
    }
    keepCommand(PendingCommand{TransactionRole::Work}, {});
    return rows;
}

void PostgresBackend::sendCopyData(const CopyInput& input)
{
    // The pieces go in batches of about 64 KiB, so that memory holds one batch and the longest piece; a
    // refused batch ends the copy with its reason.
    constexpr std::size_t batchSize = 1 << 16;
    std::string batch;
    std::string piece;
    bool more = true;
    while (more) {
        more = input(piece);
        if (more)
            batch += piece;
        if (batch.size() >= batchSize || (!more && !batch.empty())) {
            if (batch.size() > INT_MAX || PQputCopyData(handle_, batch.data(), static_cast<int>(batch.size())) != 1) {
                // What is left of the data is read all the same: they are no commands of the script.
                while (input(piece)) {
                }
                PQputCopyEnd(handle_,
                             batch.size() > INT_MAX ? "a line of the data is too long" : PQerrorMessage(handle_));
                return;
            }
            batch.clear();
        }
    }
    PQputCopyEnd(handle_, nullptr);
}

void PostgresBackend::receiveCopyData(const std::function<void(const QString&)>& rowOutput)
{
    char* row = nullptr;
    int length = 0;
    while ((length = PQgetCopyData(handle_, &row, 0)) > 0) {
        const std::unique_ptr<char, decltype(&PQfreemem)> owned(row, &PQfreemem);
        if (row[length - 1] == '\n')
            --length;
        rowOutput(QString::fromUtf8(row, length));
    }
}

// A command that runs outside a transaction is sent with none opened for it; inside one it goes as any
// other, and the server refuses it there as it would in psql.
void PostgresBackend::startCommand(const SqlKind& kind)
{
    leavePipeline();
    settleCommand();
    if (kind.outsideTransaction && PQtransactionStatus(handle_) == PQTRANS_IDLE)
        return;
    prepareCommandSavepoint();
}

bool PostgresBackend::sendsAhead(const SqlKind& kind) const
{
    if (!pipeline_ || transactionRoleOf(kind) != TransactionRole::Work || kind.outsideTransaction)
        return false;
    // In a transaction that a failure has left failed, each command meets it alone and says so.
    const PGTransactionStatusType status = PQtransactionStatus(handle_);
    return pipeline_->active() || status == PQTRANS_IDLE || (status == PQTRANS_INTRANS && commandSavepointHeld_);
}

bool PostgresBackend::sentAloneSavesRoundTrips(const std::string& text) const
{
    // Line by line, so that a line comment ends with its line.
    SqlLexer lexer(Dialect::Psql, backslashStrings());
    bool ended = false;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lexer.startText(std::string_view(text).substr(start, end - start));
        while (const std::optional<SqlToken> token = lexer.next()) {
            if (ended)
                return false;
            ended = token->kind == SqlTokenKind::Semicolon;
        }
        start = end + 1;
    }
    return true;
}

void PostgresBackend::send(const std::string& text, const SqlKind& kind)
{
    if (!pipeline_->active()) {
        startCommand(kind);
        pipeline_->enter();
    }
    pipeline_->send(text);
}

std::optional<CommandOutcome> PostgresBackend::takeOutcome(bool wait)
{
    if (!pipeline_ || !pipeline_->active())
        return std::nullopt;
    return pipeline_->take(wait);
}

void PostgresBackend::dropUnsent()
{
    leavePipeline();
}

// The pipeline keeps the command savepoint up to its last command; Qt's driver may use the connection again.
void PostgresBackend::leavePipeline()
{
    if (!pipeline_ || !pipeline_->active())
        return;
    pipeline_->leave();
    commandSavepointHeld_ = PQtransactionStatus(handle_) == PQTRANS_INTRANS;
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

QString PostgresBackend::databaseNamed(const QString& databaseText, const QString& name) const
{
    return postgresDatabaseNamed(databaseText, name);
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

// After work the command savepoint moves past it; the script's own SAVEPOINT, RELEASE or ROLLBACK TO has
// taken it along or stands on it, and a BEGIN opened a transaction without it, so a new one is set; a
// transaction that has ended took it along.
void PostgresBackend::keepCommand(const PendingCommand& command, QString failure)
{
    discardResults();
    if (failure.isEmpty() && PQtransactionStatus(handle_) == PQTRANS_INTRANS) {
        try {
            runInternal(commandSavepointHeld_ && command.role == TransactionRole::Work ? moveSavepoint : setSavepoint);
        } catch (const CommandError& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    const PGTransactionStatusType status = PQtransactionStatus(handle_);
    if (!failure.isEmpty()) {
        if (status == PQTRANS_IDLE)
            commandSavepointHeld_ = false;
        else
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
    leavePipeline();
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
