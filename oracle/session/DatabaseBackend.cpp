/*
 * Holds what the kinds of database share: opening and ending the transaction, running queries
 * through Qt SQL and turning driver errors into exceptions. A bound command first opens its
 * transaction, is then prepared, bound and run, and its rows are read before finishCommand ends
 * it. Commit and rollback act only while a transaction is open. Database errors pass through the
 * password mask before they are thrown.
 */
#include "oracle/session/DatabaseBackend.h"

#include "oracle/secrets/PasswordMask.h"

#include <QSqlError>

#include <stdexcept>
#include <utility>

namespace zeltorav::oracle {

// The mask is held by reference: it must outlive the backend, and passwords added to it later are
// masked here too.
DatabaseBackend::DatabaseBackend(QSqlDatabase connection, const PasswordMask& mask, QString shownDatabase)
    : connection_(std::move(connection)), mask_(mask), shownDatabase_(std::move(shownDatabase))
{
}

DatabaseBackend::~DatabaseBackend() = default;

// The fallback for a database without a client copy: both callbacks go unused, and -1 says that
// the count is not known.
long long DatabaseBackend::copy(const std::string& text, const SqlKind& kind, const CopyInput&,
                                const std::function<void(const QString&)>&)
{
    QSqlQuery query = execute(text, kind);
    finishCommand(query);
    return -1;
}

QSqlQuery DatabaseBackend::executeBound(const std::string& text, const SqlKind& kind, std::vector<BoundValue>& values)
{
    openCommandTransaction(kind);
    return runBound(QString::fromUtf8(text), values);
}

QSqlQuery DatabaseBackend::runBound(const QString& text, std::vector<BoundValue>& values)
{
    QSqlQuery query = forwardOnlyQuery();
    if (!query.prepare(text))
        throw commandError(messageOf(query.lastError()));
    // Output values are bound InOut, so that the value the caller put in also reaches the command.
    for (const BoundValue& value : values)
        query.bindValue(value.placeholder, value.value, value.output ? QSql::InOut : QSql::In);
    if (!query.exec())
        throw commandError(messageOf(query.lastError()));
    // Reached only after a successful run, so a failed command leaves the caller's values as they
    // were.
    for (BoundValue& value : values)
        if (value.output)
            value.value = query.boundValue(value.placeholder);
    return query;
}

void DatabaseBackend::send(const std::string&, const SqlKind&)
{
    // A backend whose sendsAhead can return true must override this as well.
    throw std::logic_error("This database sends no command ahead of the outcomes of those before it.");
}

void DatabaseBackend::finishCommand(QSqlQuery& query)
{
    // Taken before finish(), which resets the query's error; an error met while rows were read
    // would be lost otherwise.
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throw commandError(messageOf(error));
}

void DatabaseBackend::commit()
{
    if (inTransaction())
        endTransaction(TransactionRole::Commit);
}

void DatabaseBackend::rollback()
{
    if (inTransaction())
        endTransaction(TransactionRole::Rollback);
}

void DatabaseBackend::openTransaction()
{
    if (inTransaction())
        return;
    // Failure here is a plain runtime_error, not a CommandError, since no command has been refused
    // yet.
    if (!connection_.transaction())
        throw std::runtime_error(QStringLiteral("Cannot start a transaction on \"%1\": %2")
                                     .arg(shownDatabase_, mask_.apply(messageOf(connection_.lastError())))
                                     .toStdString());
    transactionOpen_ = true;
}

void DatabaseBackend::endTransaction(TransactionRole role)
{
    const bool done = role == TransactionRole::Commit ? connection_.commit() : connection_.rollback();
    // Cleared even when the driver reports failure, so that the next command opens a new
    // transaction.
    transactionOpen_ = false;
    if (!done)
        throw commandError(messageOf(connection_.lastError()));
}

// Opens no transaction itself; a caller that needs one must open it first.
QSqlQuery DatabaseBackend::runDirect(const QString& text)
{
    // Made after the transaction is open: QOCI takes the transaction state into the query.
    QSqlQuery query = forwardOnlyQuery();
    if (!query.exec(text))
        throw commandError(messageOf(query.lastError()));
    return query;
}

// Rows are read as they come, and on PostgreSQL the results after the first wait for nextResult().
QSqlQuery DatabaseBackend::forwardOnlyQuery() const
{
    QSqlQuery query(connection_);
    query.setForwardOnly(true);
    return query;
}

CommandError DatabaseBackend::commandError(const QString& message) const
{
    return CommandError(mask_.apply(message).toStdString());
}

void DatabaseBackend::reportServerMessage(const QString& message) const
{
    if (serverMessageListener_)
        serverMessageListener_(message);
}

QString DatabaseBackend::messageOf(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    // The driver's own text stands in when the database gave none, as when no server was reached.
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

}  // namespace zeltorav::oracle
