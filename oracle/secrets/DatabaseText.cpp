#include "oracle/secrets/DatabaseText.h"

#include <array>

namespace zeltorav::oracle {
namespace {

// The one place that knows the prefixes; the last row, without one, takes every other text.
const std::array<DatabaseForm, 4>& databaseForms()
{
    static const std::array<DatabaseForm, 4> forms{{
        {DatabaseKind::Odbc, QStringLiteral("odbc:"), QStringLiteral("QODBC"), false,
         QStringLiteral("odbc:<data source name or connection string>")},
        {DatabaseKind::PostgreSql, QStringLiteral("postgresql://"), QStringLiteral("QPSQL"), true,
         QStringLiteral("postgresql://host[:port]/dbname")},
        {DatabaseKind::Sqlite, QStringLiteral("sqlite:"), QStringLiteral("QSQLITE"), false,
         QStringLiteral("sqlite:<file path>")},
        {DatabaseKind::Oracle, QString(), QStringLiteral("QOCI"), true, QStringLiteral("<Oracle connect identifier>")},
    }};
    return forms;
}

}  // namespace

const DatabaseForm& databaseFormOf(const QString& database)
{
    const QString text = database.trimmed();
    for (const DatabaseForm& form : databaseForms()) {
        if (text.startsWith(form.prefix, Qt::CaseInsensitive))
            return form;
    }
    return databaseForms().back();
}

QString databaseAddressOf(const QString& database)
{
    const QString text = database.trimmed();
    const DatabaseForm& form = databaseFormOf(text);
    return form.prefixKept ? text : text.mid(form.prefix.size()).trimmed();
}

}  // namespace zeltorav::oracle
