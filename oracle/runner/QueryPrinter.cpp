#include "oracle/runner/QueryPrinter.h"

#include "oracle/secrets/PasswordMask.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace zeltorav::oracle {
namespace {

bool isNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

struct Column {
    QString heading;
    bool rightAligned = false;
};

void writePage(const std::vector<Column>& columns, const std::vector<QStringList>& rows,
               const QueryPrinter::Output& output)
{
    std::vector<qsizetype> widths;
    for (const Column& column : columns)
        widths.push_back(column.heading.size());
    for (const QStringList& row : rows)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[qsizetype(i)].size());

    const auto line = [&](const auto& cellOf) {
        QString text;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += u' ';
            const QString cell = cellOf(i);
            text += columns[i].rightAligned ? cell.rightJustified(widths[i]) : cell.leftJustified(widths[i]);
        }
        while (text.endsWith(u' '))
            text.chop(1);
        output(text);
    };
    line([&](std::size_t i) { return columns[i].heading; });
    line([&](std::size_t i) { return QString(widths[i], u'-'); });
    for (const QStringList& row : rows)
        line([&](std::size_t i) { return row[qsizetype(i)]; });
}

}  // namespace

QueryPrinter::QueryPrinter(bool trimStringFields, const PasswordMask& mask, Output output)
    : trimStringFields_(trimStringFields), mask_(mask), output_(std::move(output))
{
}

long long QueryPrinter::print(QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    std::vector<Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.push_back({record.fieldName(i), isNumber(record.field(i).metaType())});

    long long rowCount = 0;
    std::vector<QStringList> page;
    const auto flush = [&] {
        if (page.empty())
            return;
        if (rowCount > qsizetype(page.size()))
            output_(QString());
        writePage(columns, page, output_);
        page.clear();
    };
    columnNames_.clear();
    for (const Column& column : columns)
        columnNames_.append(column.heading);
    lastRow_.clear();
    while (query.next()) {
        ++rowCount;
        QStringList row;
        lastRow_.clear();
        for (int i = 0; i < record.count(); ++i) {
            lastRow_.append(valueText(query.value(i)));
            row.append(mask_.apply(lastRow_.back()));
        }
        page.push_back(std::move(row));
        if (page.size() == rowsPerPage)
            flush();
    }
    flush();
    return rowCount;
}

QString QueryPrinter::valueText(const QVariant& value) const
{
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    QString text = value.toString();
    if (trimStringFields_ && value.metaType().id() == QMetaType::QString)
        while (text.endsWith(u' '))
            text.chop(1);
    return text;
}

}  // namespace zeltorav::oracle
