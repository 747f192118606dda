/*
 * Reads an executed query row by row and hands finished text lines to an output callback. Each
 * value is turned into text, kept unmasked as part of the last row, and masked for the page being
 * collected. A full page, and whatever is left at the end, goes to one of three writers: expanded
 * records, unaligned rows or padded columns, tested in that order. Just one page is held at a
 * time, so column widths are worked out for each page anew.
 */
#include "oracle/runner/QueryPrinter.h"

#include "oracle/secrets/PasswordMask.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace zeltorav::oracle {
namespace {

// Decides alignment by the type of the field, not by its values: a type outside this list, such as
// a string holding digits, is set to the left.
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

// The columns each line of a row holds: all of them, or as many as fit into the line size.
std::vector<std::pair<std::size_t, std::size_t>> lineGroups(const std::vector<qsizetype>& widths,
                                                            std::optional<int> lineSize)
{
    // Each group is a half-open range of column indexes. With widths 10, 20, 30 and a line size of
    // 40, the first two need 10 + 1 + 20 = 31 and the third would make 62, giving (0, 2) and (2,
    // 3).
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t first = 0;
    qsizetype used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const qsizetype needed = (i > first ? 1 : 0) + widths[i];
        // Testing i > first gives each group at least one column, so a column wider than the line
        // gets a group of its own instead of an empty one before it.
        if (lineSize && i > first && used + needed > *lineSize) {
            groups.emplace_back(first, i);
            first = i;
            used = widths[i];
        } else {
            used += needed;
        }
    }
    groups.emplace_back(first, widths.size());
    return groups;
}

void writePage(const std::vector<Column>& columns, const std::vector<QStringList>& rows, bool headings,
               std::optional<int> lineSize, const QueryPrinter::Output& output)
{
    // Widths cover the heading and this page's cells, even when headings are not written. Each row
    // needs a cell for each column.
    std::vector<qsizetype> widths;
    for (const Column& column : columns)
        widths.push_back(column.heading.size());
    for (const QStringList& row : rows)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[qsizetype(i)].size());

    const auto groups = lineGroups(widths, lineSize);
    const auto line = [&](const auto& cellOf) {
        for (const auto& [first, end] : groups) {
            QString text;
            for (std::size_t i = first; i < end; ++i) {
                if (i > first)
                    text += u' ';
                const QString cell = cellOf(i);
                text += columns[i].rightAligned ? cell.rightJustified(widths[i]) : cell.leftJustified(widths[i]);
            }
            // Padding goes before the length is checked, or blanks alone could spill over into
            // further lines.
            while (text.endsWith(u' '))
                text.chop(1);
            // A single column wider than the line goes on over further lines.
            while (lineSize && text.size() > *lineSize) {
                output(text.left(*lineSize));
                text.remove(0, *lineSize);
            }
            output(text);
        }
    };
    if (headings) {
        line([&](std::size_t i) { return columns[i].heading; });
        line([&](std::size_t i) { return QString(widths[i], u'-'); });
    }
    for (const QStringList& row : rows)
        line([&](std::size_t i) { return row[qsizetype(i)]; });
}

// psql's unaligned rows, and its expanded records.
void writeUnaligned(const std::vector<Column>& columns, const std::vector<QStringList>& rows, bool headings,
                    const QString& separator, const QueryPrinter::Output& output)
{
    if (headings) {
        QStringList names;
        for (const Column& column : columns)
            names.append(column.heading);
        output(names.join(separator));
    }
    for (const QStringList& row : rows)
        output(row.join(separator));
}

void writeExpanded(const std::vector<Column>& columns, const std::vector<QStringList>& rows, long long firstRecord,
                   const QueryPrinter::Output& output)
{
    qsizetype width = 0;
    for (const Column& column : columns)
        width = std::max(width, column.heading.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Numbering runs on across pages: with 50 rows a page, the second page starts at record
        // 51.
        output(QStringLiteral("-[ RECORD %1 ]").arg(firstRecord + static_cast<long long>(r)));
        // Trimming removes the blank after the bar when a value is empty.
        for (std::size_t i = 0; i < columns.size(); ++i)
            output((columns[i].heading.leftJustified(width) + QStringLiteral(" | ") + rows[r][qsizetype(i)]).trimmed());
    }
}

}  // namespace

// The mask is held by reference and has to outlive the printer; the layout is copied.
QueryPrinter::QueryPrinter(bool trimStringFields, const PasswordMask& mask, Output output, QueryLayout layout)
    : trimStringFields_(trimStringFields), mask_(mask), output_(std::move(output)), layout_(layout)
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
    // rowCount already includes the whole page, so 120 rows at 50 a page give a last page of 20
    // starting at 120 - 20 + 1 = 101. An empty page writes nothing, so a query without rows shows
    // no headings, and a result that fills its last page exactly gets no extra one.
    const auto flush = [&] {
        if (page.empty())
            return;
        const long long firstOfPage = rowCount - static_cast<long long>(page.size()) + 1;
        if (layout_.expanded)
            writeExpanded(columns, page, firstOfPage, output_);
        else if (layout_.fieldSeparator)
            writeUnaligned(columns, page, layout_.headings && firstOfPage == 1, *layout_.fieldSeparator, output_);
        else {
            // More rows read than the page holds means an earlier page was written, so a blank
            // line parts the two.
            if (layout_.headings && rowCount > qsizetype(page.size()))
                output_(QString());
            writePage(columns, page, layout_.headings, layout_.lineSize, output_);
        }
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
            // The unmasked text is kept for lastRow(); the page gets just the masked copy.
            lastRow_.append(valueText(query.value(i)));
            row.append(mask_.apply(lastRow_.back()));
        }
        page.push_back(std::move(row));
        // With rowsPerPage at zero or below this is not met, and the whole result is collected
        // into one page.
        if (qsizetype(page.size()) == layout_.rowsPerPage)
            flush();
    }
    flush();
    return rowCount;
}

QString QueryPrinter::valueText(const QVariant& value) const
{
    // NULL is tested before the type, so a NULL binary value shows the null text too.
    if (value.isNull())
        return layout_.nullText;
    // Binary values are shown as upper-case hex, two digits a byte: the bytes 10 and 255 give
    // 0AFF.
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    QString text = value.toString();
    if (trimStringFields_ && value.metaType().id() == QMetaType::QString)
        while (text.endsWith(u' '))
            text.chop(1);
    return text;
}

}  // namespace zeltorav::oracle
