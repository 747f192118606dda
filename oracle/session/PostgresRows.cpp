/*
 * Serves a finished libpq result through the QSqlResult interface. The rows are already in memory,
 * so fetching only moves the current index, and data and isNull read the cell at that index. The
 * column's type OID decides both the declared field type and how the cell's text is converted.
 */
#include "oracle/session/PostgresRows.h"

#include <QSqlField>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <cstdlib>

namespace zeltorav::oracle {
namespace {

// The type OIDs of the server's catalogue that Qt's driver reads as other than text.
QMetaType typeOf(Oid type)
{
    switch (type) {
    case 16: return QMetaType(QMetaType::Bool);
    case 17: return QMetaType(QMetaType::QByteArray);
    case 20:
    case 21:
    case 23:
    case 26: return QMetaType(QMetaType::LongLong);
    case 700:
    case 701:
    case 1700: return QMetaType(QMetaType::Double);
    default: return QMetaType(QMetaType::QString);
    }
}

}  // namespace

PostgresRows::PostgresRows(const QSqlDriver* driver, pg_result* result) : QSqlResult(driver), result_(result, PQclear)
{
    setForwardOnly(true);
    // Only a result with a row set counts as a select; for any other, size answers -1 and record
    // has no fields.
    setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
    setActive(true);
}

QVariant PostgresRows::data(int column)
{
    const char* text = PQgetvalue(result_.get(), at(), column);
    switch (typeOf(PQftype(result_.get(), column)).id()) {
    case QMetaType::Bool: return QVariant(text[0] == 't');
    case QMetaType::QByteArray: {
        std::size_t length = 0;
        // The decoded bytes may contain zeros, so the length travels with them; they are copied
        // before libpq's buffer is freed.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray value(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return value;
    }
    default: return QString::fromUtf8(text);
    }
}

bool PostgresRows::isNull(int column)
{
    return PQgetisnull(result_.get(), at(), column) == 1;
}

bool PostgresRows::reset(const QString&)
{
    // The statement has already run, so there is no new text to accept.
    return false;
}

bool PostgresRows::fetch(int row)
{
    // This also covers the empty result: with 0 rows fetchLast asks for row -1 and is refused.
    if (row < 0 || row >= PQntuples(result_.get()))
        return false;
    setAt(row);
    return true;
}

bool PostgresRows::fetchFirst()
{
    return fetch(0);
}

bool PostgresRows::fetchLast()
{
    return fetch(PQntuples(result_.get()) - 1);
}

int PostgresRows::size()
{
    return isSelect() ? PQntuples(result_.get()) : -1;
}

int PostgresRows::numRowsAffected()
{
    const char* count = PQcmdTuples(result_.get());
    // libpq gives an empty string for a command without a row count, which becomes -1 rather than
    // 0.
    return *count ? std::atoi(count) : -1;
}

QSqlRecord PostgresRows::record() const
{
    QSqlRecord fields;
    if (!isSelect())
        return fields;
    for (int i = 0; i < PQnfields(result_.get()); ++i)
        fields.append(QSqlField(QString::fromUtf8(PQfname(result_.get(), i)), typeOf(PQftype(result_.get(), i))));
    return fields;
}

}  // namespace zeltorav::oracle
