/*
 * Tells by its prefix which kind of database a text names, and cuts out the part that the driver
 * takes. The lookups go through one fixed table searched from the top, so the order of its rows
 * decides. A text that matches no named prefix counts as Oracle, which is why an address with an
 * unfamiliar scheme has a check of its own.
 */
#include "oracle/secrets/DatabaseText.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace zeltorav::oracle {
namespace {

// The one place that knows the prefixes; the last row, without one, takes every other text.
const std::array<DatabaseForm, 6>& databaseForms()
{
    // Built on first use and kept until the program ends, so that callers may hold a reference to
    // a row.
    static const std::array<DatabaseForm, 6> forms{{
        {DatabaseKind::Odbc, QStringLiteral("odbc:"), QStringLiteral("QODBC"), false,
         QStringLiteral("odbc:<data source name or connection string>")},
        {DatabaseKind::PostgreSql, QStringLiteral("postgresql://"), QStringLiteral("QPSQL"), true,
         QStringLiteral("postgresql://[user[:password]@][host][:port][,...][/dbname][?param=value&...]")},
        {DatabaseKind::PostgreSql, QStringLiteral("postgres://"), QStringLiteral("QPSQL"), true,
         QStringLiteral("postgres://[user[:password]@][host][:port][,...][/dbname][?param=value&...]")},
        // libpq's keyword/value string; after the URIs, whose prefix starts with this one.
        {DatabaseKind::PostgreSql, QStringLiteral("postgresql:"), QStringLiteral("QPSQL"), false,
         QStringLiteral("postgresql:keyword=value ...")},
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

std::optional<QString> unknownSchemeOf(const QString& database)
{
    // Oracle's easy connect takes a protocol before the host.
    static const QRegularExpression scheme(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch found = scheme.match(database);
    if (!found.hasMatch() || databaseFormOf(database).kind != DatabaseKind::Oracle)
        return std::nullopt;
    const QString name = found.captured(1);
    if (name.compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("tcps"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name + QLatin1String("://");
}

QString acceptedDatabaseForms()
{
    QStringList forms;
    for (const DatabaseForm& form : databaseForms())
        forms.append(form.form);
    return forms.join(QLatin1String(", "));
}

}  // namespace zeltorav::oracle
