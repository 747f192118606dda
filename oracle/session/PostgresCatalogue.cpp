#include "oracle/session/PostgresBackend.h"

#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace zeltorav::oracle {

// The server reads the name itself (to_regclass), quotes, schema and search path included; the query is
// a command of the session's like any other, so that a failure undoes only itself.
std::optional<std::vector<ColumnDescription>> PostgresBackend::describe(const QString& object)
{
    startCommand(SqlKind{SqlVerb::Select, {}, false});
    QSqlQuery query = forwardOnlyQuery();
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT a.attname, a.attnotnull, format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a "
        "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
    query.addBindValue(object.trimmed());
    if (!prepared || !query.exec()) {
        const QString failure = messageOf(query.lastError());
        query = QSqlQuery();
        undoFailedCommand();
        throw commandError(failure);
    }
    std::vector<ColumnDescription> columns;
    while (query.next())
        columns.push_back({query.value(0).toString(), query.value(1).toBool(), query.value(2).toString()});
    query.finish();
    keepCommand(PendingCommand{TransactionRole::Work}, {});
    if (columns.empty())
        return std::nullopt;
    return columns;
}

}  // namespace zeltorav::oracle
