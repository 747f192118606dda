#include "oracle/session/SqliteBackend.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zeltorav::oracle {

std::optional<std::vector<ColumnDescription>> SqliteBackend::describe(const QString& object)
{
    // SQLite compares names without regard to letter case.
    const ObjectName name = ObjectName::parse(object, NameCase::AsWritten);
    if (name.name.isEmpty())
        return std::nullopt;
    QSqlQuery query(connection_);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(
        name.schema.isEmpty() ? QStringLiteral("SELECT name, \"notnull\", type FROM pragma_table_info(?)")
                              : QStringLiteral("SELECT name, \"notnull\", type FROM pragma_table_info(?, ?)"));
    query.addBindValue(name.name);
    if (!name.schema.isEmpty())
        query.addBindValue(name.schema);
    if (!prepared || !query.exec())
        throw commandError(messageOf(query.lastError()));
    std::vector<ColumnDescription> columns;
    while (query.next())
        columns.push_back({query.value(0).toString(), query.value(1).toInt() != 0, query.value(2).toString()});
    if (columns.empty())
        return std::nullopt;
    return columns;
}

}  // namespace zeltorav::oracle
