/*
 * Runs one SQL text on the raw SQLite handle and hands out its rows through QSqlResult. run()
 * drops the previous statement, tries the kept inserts and otherwise prepares the text and steps
 * it once; a row found by that step waits until fetchFirst() takes it, and fetchNext() steps on
 * from there. A statement that ends or fails is finalized at once through close(). While open it
 * is listed in the shared SqliteStatements, so that closeAll() can end it before its owner goes.
 */
#include "oracle/session/SqliteStatement.h"

#include "oracle/language/SqlText.h"

#include <QSqlError>
#include <QSqlField>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace zeltorav::oracle {

namespace {

// The field type Qt's driver gives a column: from its declared type, else from its first value.
QMetaType columnType(sqlite3_stmt* statement, int column, bool hasRow)
{
    // SQLite knows no declared type for an expression such as COUNT(*), which then goes by its
    // value.
    const char* declared = sqlite3_column_decltype(statement, column);
    if (declared && *declared) {
        const std::string type = sqltext::upperCase(declared);
        if (type == "INTEGER" || type == "INT")
            return QMetaType::fromType<int>();
        if (type == "DOUBLE" || type == "FLOAT" || type == "REAL" || type.starts_with("NUMERIC"))
            return QMetaType::fromType<double>();
        if (type == "BLOB")
            return QMetaType::fromType<QByteArray>();
        if (type == "BOOLEAN" || type == "BOOL")
            return QMetaType::fromType<bool>();
        return QMetaType::fromType<QString>();
    }
    switch (hasRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
    case SQLITE_INTEGER: return QMetaType::fromType<int>();
    case SQLITE_FLOAT: return QMetaType::fromType<double>();
    case SQLITE_BLOB: return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT: return QMetaType::fromType<QString>();
    default: return QMetaType();
    }
}

}  // namespace

void SqliteStatements::remove(SqliteStatement* statement)
{
    open_.erase(std::remove(open_.begin(), open_.end(), statement), open_.end());
}

void SqliteStatements::closeAll()
{
    // Goes over a copy, because close() calls remove() and so changes open_ during the loop.
    for (SqliteStatement* statement : std::vector<SqliteStatement*>(open_))
        statement->close();
    inserts_.clear();
}

SqliteStatement::SqliteStatement(const QSqlDriver* driver, sqlite3* connection, std::shared_ptr<SqliteStatements> open)
    : QSqlResult(driver), connection_(connection), open_(std::move(open))
{
    setForwardOnly(true);
}

SqliteStatement::~SqliteStatement()
{
    close();
}

bool SqliteStatement::run(const std::string& sql)
{
    // Cleared before anything can fail, so that a refused text leaves an inactive result and not
    // the previous one's rows.
    close();
    setSelect(false);
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    const SqliteInsertCache::Bound insert = open_->inserts().bound(sql);
    if (insert.statement)
        return runKeptInsert(insert.statement);
    if (insert.locked) {
        failWithSqliteError(QStringLiteral("Unable to execute statement"));
        return false;
    }
    const char* tail = nullptr;
    // With its terminating NUL counted SQLite reads the text in place instead of copying it first.
    if (sqlite3_prepare_v2(connection_, sql.c_str(), int(sql.size() + 1), &statement_, &tail) != SQLITE_OK) {
        failWithSqliteError(QStringLiteral("Unable to execute statement"));
        return false;
    }
    if (statement_)
        open_->add(this);
    // Cut to the text's length, as the NUL was counted in and substr throws beyond the end. In
    // "SELECT 1; SELECT 2" SQLite uses 9 bytes, and the rest, " SELECT 2", makes the text refused.
    const std::size_t used = tail ? std::min(std::size_t(tail - sql.c_str()), sql.size()) : sql.size();
    if (!sqltext::trim(std::string_view(sql).substr(used)).empty()) {
        failWithSqliteError(QStringLiteral("Unable to execute multiple statements at a time"));
        return false;
    }
    // Empty text or a mere comment prepares without an error but yields no statement.
    if (!statement_) {
        fail(QStringLiteral("Unable to fetch row"), QStringLiteral("No query"));
        return false;
    }
    // Nothing is bound to a script's placeholders: Qt's driver refuses such a statement.
    if (sqlite3_bind_parameter_count(statement_) > 0) {
        fail(QStringLiteral("Parameter count mismatch"), QString());
        return false;
    }
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
        describeColumns(true);
        firstRowWaiting_ = true;
        break;
    case SQLITE_DONE:
        // The columns are read from the statement, so this has to come before close().
        describeColumns(false);
        changes_ = sqlite3_changes(connection_);
        close();
        break;
    default: failWithSqliteError(QStringLiteral("Unable to fetch row")); return false;
    }
    setActive(true);
    return true;
}

// fail() may be given no reason, as for a parameter mismatch; the driver text then speaks alone.
QString SqliteStatement::errorMessage() const
{
    const QSqlError error = lastError();
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// Can be called again at any time, as a null statement_ ends it early. columns_ and changes_ are
// kept, so record() and numRowsAffected() still answer afterwards.
void SqliteStatement::close()
{
    if (!statement_)
        return;
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    firstRowWaiting_ = false;
    open_->remove(this);
}

bool SqliteStatement::reset(const QString& query)
{
    return run(query.toStdString());
}

QVariant SqliteStatement::data(int column)
{
    if (!statement_ || column < 0 || column >= columns_.count())
        return QVariant();
    // The type is that of the value in this row, which SQLite lets differ from the declared one.
    // Text and blobs are copied, as SQLite's pointers do not outlast the next step.
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                                   sqlite3_column_bytes(statement_, column)));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                          sqlite3_column_bytes(statement_, column)));
    }
}

bool SqliteStatement::isNull(int column)
{
    return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Moves one row at most: before the first row at() is -1, so row 0 is reached through fetchNext(),
// while row 5 from row 3 is refused.
bool SqliteStatement::fetch(int row)
{
    if (row == at())
        return true;
    return row == at() + 1 && fetchNext();
}

bool SqliteStatement::fetchFirst()
{
    if (at() != QSql::BeforeFirstRow || !firstRowWaiting_)
        return false;
    // run() has already stepped onto this row, so another step here would lose it.
    firstRowWaiting_ = false;
    setAt(0);
    return true;
}

bool SqliteStatement::fetchNext()
{
    if (at() == QSql::BeforeFirstRow)
        return fetchFirst();
    // After the last row close() has cleared statement_, so further calls end here.
    if (!statement_)
        return false;
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: setAt(at() + 1); return true;
    case SQLITE_DONE: close(); return false;
    default: failWithSqliteError(QStringLiteral("Unable to fetch row")); return false;
    }
}

bool SqliteStatement::fetchLast()
{
    return false;
}

int SqliteStatement::size()
{
    return -1;
}

int SqliteStatement::numRowsAffected()
{
    return changes_;
}

QSqlRecord SqliteStatement::record() const
{
    return columns_;
}

void SqliteStatement::detachFromResultSet()
{
    close();
}

void SqliteStatement::fail(const QString& what, const QString& reason)
{
    setLastError(QSqlError(what, reason, QSqlError::StatementError));
    close();
}

// Reads the message and the code before close(), since finalizing may replace them on the
// connection.
void SqliteStatement::failWithSqliteError(const QString& what)
{
    setLastError(QSqlError(what, QString::fromUtf8(sqlite3_errmsg(connection_)), QSqlError::StatementError,
                           QString::number(sqlite3_extended_errcode(connection_))));
    close();
}

// The insert belongs to the cache, so it never enters statement_ or the list of open statements,
// and it is reset, not finalized.
bool SqliteStatement::runKeptInsert(sqlite3_stmt* insert)
{
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    if (done) {
        changes_ = sqlite3_changes(connection_);
        columns_.clear();
        setActive(true);
    } else {
        failWithSqliteError(QStringLiteral("Unable to fetch row"));
    }
    // Reset at once: a statement left stepping would hold the transaction's COMMIT back.
    sqlite3_reset(insert);
    return done;
}

// Needs statement_ still open. A query without rows still has columns and so counts as a select,
// while an INSERT without RETURNING has none.
void SqliteStatement::describeColumns(bool hasRow)
{
    columns_.clear();
    const int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i)
        columns_.append(QSqlField(QString::fromUtf8(sqlite3_column_name(statement_, i)).remove(u'"'),
                                  columnType(statement_, i, hasRow)));
    setSelect(count > 0);
}

}  // namespace zeltorav::oracle
