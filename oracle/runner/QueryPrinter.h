#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zeltorav::oracle {

class PasswordMask;

struct QueryLayout {
    bool headings = true;
    long long rowsPerPage = 50;
    // A row wider than this goes on as many lines as it needs, its columns kept whole where they fit.
    std::optional<int> lineSize;
    // psql's options: what a NULL shows as; unaligned rows, their values parted by the separator; each row
    // a column a line.
    QString nullText;
    std::optional<QString> fieldSeparator;
    bool expanded = false;
};

// Writes the rows of an executed query as SQL*Plus does: column headings underlined with dashes, then the
// rows in columns, numbers to the right. Rows are written a page at a time, each page under its own
// headings, so that a long result reaches the output while it is still being read. Values are masked
// before the columns are laid out, so that the lines it writes need no masking of their own.
class QueryPrinter {
public:
    using Output = std::function<void(const QString& line)>;

    // trimStringFields: trailing blanks of string values are left out.
    QueryPrinter(bool trimStringFields, const PasswordMask& mask, Output output, QueryLayout layout = {});

    // Reads and writes all rows of the query. Returns how many rows it read.
    long long print(QSqlQuery& query);
    // The columns of the query printed last, and the values of its last row as printed but unmasked (none
    // when it had no rows).
    const QStringList& columnNames() const { return columnNames_; }
    const QStringList& lastRow() const { return lastRow_; }

private:
    QString valueText(const QVariant& value) const;

    bool trimStringFields_;
    const PasswordMask& mask_;
    Output output_;
    QueryLayout layout_;
    QStringList columnNames_;
    QStringList lastRow_;
};

}  // namespace zeltorav::oracle
