#include "oracle/session/SqliteBackend.h"

#include "oracle/session/SqliteStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <stdexcept>

namespace zeltorav::oracle {
namespace {

sqlite3* handleOf(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("The Qt SQL driver gives no handle of its connection.");
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

void SqliteBackend::configure(QSqlDatabase& connection, const ConnectionRequest& request)
{
    if (request.address.isEmpty())
        throw badAddress(request.form.prefix, request.form);
    connection.setDatabaseName(request.address);
}

SqliteBackend::SqliteBackend(QSqlDatabase connection, const PasswordMask& mask, const QString& shownDatabase)
    : DatabaseBackend(std::move(connection), mask, shownDatabase), handle_(handleOf(connection_)),
      statements_(std::make_shared<SqliteStatements>(handle_))
{
}

SqliteBackend::~SqliteBackend()
{
    statements_->closeAll();
}

QSqlQuery SqliteBackend::execute(const std::string& text, const SqlKind& kind)
{
    // SQLite refuses a second BEGIN, and the session's open transaction is already what a script's own
    // BEGIN asks for; with none open, the script's BEGIN opens it as written (DEFERRED, IMMEDIATE ...).
    if (kind.verb == SqlVerb::Begin)
        return inTransaction() ? QSqlQuery(connection_) : run(text);
    // VACUUM, ATTACH and some PRAGMAs fail or do nothing in a transaction: with none open they run
    // outside one, with one open SQLite says what becomes of them.
    if (!kind.outsideTransaction)
        openTransaction();
    return run(text);
}

void SqliteBackend::openCommandTransaction(const SqlKind& kind)
{
    if (!kind.outsideTransaction)
        openTransaction();
}

void SqliteBackend::cancel() noexcept
{
    sqlite3_interrupt(handle_);
}

bool SqliteBackend::inTransaction() const
{
    return sqlite3_get_autocommit(handle_) == 0;
}

QSqlQuery SqliteBackend::run(const std::string& text)
{
    auto statement = std::make_unique<SqliteStatement>(connection_.driver(), handle_, statements_);
    if (!statement->run(text))
        throw commandError(statement->errorMessage());
    // The query owns its result from here on.
    return QSqlQuery(statement.release());
}

}  // namespace zeltorav::oracle
