/*
 * Describes a table over ODBC by calling the driver's catalogue function directly, on statement
 * handles allocated from the connection's raw handle instead of through Qt. The spellings of the
 * name are tried in turn, and the first that yields columns is the answer. Each fetched row passes
 * through the small readers for text and numbers, and its type is then put together from the
 * driver's type name, code, size and digits.
 */
#include "oracle/session/OdbcBackend.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>

namespace zeltorav::oracle {
namespace {

// Owns one ODBC statement and frees it on every way out of a scope, a thrown command error
// included. Copying is ruled out because two owners would free the same handle twice.
class StatementHandle {
public:
    explicit StatementHandle(SQLHANDLE connection)
    {
        // A failed allocation leaves null, which the user of the handle must check before any
        // call.
        if (connection == nullptr || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_)))
            handle_ = nullptr;
    }
    ~StatementHandle()
    {
        if (handle_ != nullptr)
            SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHANDLE get() const { return handle_; }

private:
    SQLHANDLE handle_ = nullptr;
};

QString diagnostics(SQLHANDLE statement)
{
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reads the first diagnostic record only. A message longer than the buffer still counts as
    // success and arrives cut off.
    if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, text, sizeof text, &length)))
        return QString::fromUtf8(reinterpret_cast<const char*>(text));
    return QStringLiteral("the driver could not read its catalogue");
}

QString textColumn(SQLHANDLE statement, SQLUSMALLINT column)
{
    char value[1024] = {};
    SQLLEN length = 0;
    // NULL and a failed read both come back as an empty string.
    if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_CHAR, value, sizeof value, &length))
        || length == SQL_NULL_DATA)
        return {};
    return QString::fromUtf8(value);
}

std::optional<long long> numberColumn(SQLHANDLE statement, SQLUSMALLINT column)
{
    SQLBIGINT value = 0;
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_SBIGINT, &value, sizeof value, &length))
        || length == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

// The type as the driver names it, with the length or precision where a type takes one and the name
// does not already say it.
QString typeText(QString type, long long dataType, std::optional<long long> size, std::optional<long long> digits)
{
    // A name that brings its own parentheses stays as it is, so no second length is added.
    if (type.contains(u'(') || !size)
        return type;
    switch (dataType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR: return QStringLiteral("%1(%2)").arg(type).arg(*size);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // DECIMAL with size 10 and 2 digits becomes DECIMAL(10,2); with 0 or unknown digits it
        // becomes DECIMAL(10).
        return digits.value_or(0) == 0 ? QStringLiteral("%1(%2)").arg(type).arg(*size)
                                       : QStringLiteral("%1(%2,%3)").arg(type).arg(*size).arg(*digits);
    // Integers and dates report a size too, but their definitions take none from it.
    default: return type;
    }
}

}  // namespace

// Catalogue functions take names as the database keeps them: as written first, then in upper case (Oracle)
// and in lower case (PostgreSQL) unless quoted.
std::optional<std::vector<ColumnDescription>> OdbcBackend::describe(const QString& object)
{
    std::vector<ObjectName> candidates = {ObjectName::parse(object, NameCase::AsWritten)};
    if (!object.contains(u'"')) {
        candidates.push_back(ObjectName::parse(object, NameCase::Upper));
        candidates.push_back(ObjectName::parse(object, NameCase::Lower));
    }
    for (const ObjectName& name : candidates) {
        if (name.name.isEmpty())
            return std::nullopt;
        // A new statement for each spelling, so no result set of the previous one is still open on
        // it.
        const StatementHandle statement(connectionHandle_);
        if (statement.get() == nullptr)
            throw commandError(QStringLiteral("The driver cannot read its catalogue."));
        // These byte arrays must outlive the call below, which gets bare pointers into them.
        const QByteArray schema = name.schema.toUtf8();
        const QByteArray table = name.name.toUtf8();
        const SQLRETURN done =
            SQLColumns(statement.get(), nullptr, 0,
                       schema.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(schema.constData())),
                       schema.isEmpty() ? 0 : SQL_NTS, reinterpret_cast<SQLCHAR*>(const_cast<char*>(table.constData())),
                       SQL_NTS, nullptr, 0);
        if (!SQL_SUCCEEDED(done))
            throw commandError(diagnostics(statement.get()));
        std::vector<ColumnDescription> columns;
        // Drivers hand the columns of a row out in their order only.
        while (SQL_SUCCEEDED(SQLFetch(statement.get()))) {
            // ODBC fixes these positions: 4 name, 5 type code, 6 type name, 7 size, 9 decimal
            // digits, 11 nullability. Keep the reads in ascending order.
            const QString columnName = textColumn(statement.get(), 4);
            const long long dataType = numberColumn(statement.get(), 5).value_or(0);
            const QString typeName = textColumn(statement.get(), 6);
            const std::optional<long long> size = numberColumn(statement.get(), 7);
            const std::optional<long long> digits = numberColumn(statement.get(), 9);
            const std::optional<long long> nullable = numberColumn(statement.get(), 11);
            // An unread nullability compares unequal to SQL_NO_NULLS, so the column is not
            // reported as NOT NULL.
            columns.push_back({columnName, nullable == SQL_NO_NULLS, typeText(typeName, dataType, size, digits)});
        }
        // No rows is no error: for Emp on Oracle the first pass finds nothing and the second, with
        // EMP, can succeed.
        if (!columns.empty())
            return columns;
    }
    return std::nullopt;
}

}  // namespace zeltorav::oracle
