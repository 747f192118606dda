#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace zeltorav::oracle {

// One column of a table or view as DESCRIBE lists it: its type as the database writes it.
struct ColumnDescription {
    QString name;
    bool notNull = false;
    QString type;
};

// A value bound to a named placeholder (":name") of a command; an output value is read back into it.
struct BoundValue {
    QString placeholder;
    QVariant value;
    bool output = false;
};

// One error of the last compilation of a stored object, as SHOW ERRORS lists it.
struct CompileError {
    int line = 0;
    int position = 0;
    QString text;
};

// How a database reads the letters of a name not in quotes: Oracle in upper case, PostgreSQL in lower case.
enum class NameCase { Upper, Lower, AsWritten };

// The object name as the script wrote it, split at its '.', unquoted parts read in the letter case given,
// quoted parts kept as written.
struct ObjectName {
    QString schema;  // empty when the name has none
    QString name;
    // Empty name when the text is no name of one or two parts.
    static ObjectName parse(const QString& text, NameCase unquoted);
};

}  // namespace zeltorav::oracle
