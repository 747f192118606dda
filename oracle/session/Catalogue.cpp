/*
 * Splits an object name from a script into schema and name, applying the database's letter case to
 * the unquoted parts.
 */
#include "oracle/session/Catalogue.h"

#include <QStringList>

namespace zeltorav::oracle {

ObjectName ObjectName::parse(const QString& text, NameCase unquoted)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    bool wasQuoted = false;
    const auto endPart = [&] {
        if (wasQuoted || unquoted == NameCase::AsWritten)
            parts.append(part);
        else
            parts.append(unquoted == NameCase::Upper ? part.toUpper() : part.toLower());
        part.clear();
        wasQuoted = false;
    };
    for (const QChar c : text.trimmed()) {
        if (c == u'"') {
            quoted = !quoted;
            wasQuoted = true;
        } else if (c == u'.' && !quoted) {
            // A '.' inside quotes is part of the name: with Upper, "a.b".c gives schema a.b and
            // name C.
            endPart();
        } else {
            part += c;
        }
    }
    endPart();
    // An open quote, a third part or an empty part, as in "a." or an empty text, gives an empty
    // name.
    if (quoted || parts.size() > 2 || parts.contains(QString()))
        return {};
    if (parts.size() == 1)
        return {QString(), parts[0]};
    return {parts[0], parts[1]};
}

}  // namespace zeltorav::oracle
