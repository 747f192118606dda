#include "oracle/secrets/ConnectionSecrets.h"

#include "oracle/secrets/DatabaseText.h"

#include <QStringList>

namespace zeltorav::oracle {

namespace {

enum class Secret { Masked, Removed, Blanked };

const QString mask = QStringLiteral("***");

// What stands for a password that is kept in the text: the mask, or as many stars as it has characters.
QString hidden(const QString& password, Secret secret)
{
    return secret == Secret::Blanked ? QString(password.size(), u'*') : mask;
}

// Splits at ';' outside {braces}, where ODBC lets a value hold ';'; inside braces "}}" is one '}'.
QStringList odbcAttributes(const QString& connectionString)
{
    QStringList attributes;
    QString current;
    bool braced = false;
    for (qsizetype i = 0; i < connectionString.size(); ++i) {
        const QChar c = connectionString[i];
        if (braced && c == u'}' && i + 1 < connectionString.size() && connectionString[i + 1] == u'}') {
            current.append(QStringLiteral("}}"));
            ++i;
            continue;
        }
        if (c == u'{' && !braced && current.section(u'=', 1).trimmed().isEmpty() && current.contains(u'='))
            braced = true;
        else if (c == u'}' && braced)
            braced = false;
        if (c == u';' && !braced) {
            attributes.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    attributes.append(current);
    return attributes;
}

// Where the value of a PWD= or PASSWORD= attribute starts (after the '=' and its blanks), or -1.
qsizetype passwordValueStart(const QString& attribute)
{
    const qsizetype equals = attribute.indexOf(u'=');
    if (equals < 0)
        return -1;
    const QString key = attribute.left(equals).trimmed();
    if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) != 0
        && key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) != 0)
        return -1;
    qsizetype start = equals + 1;
    while (start < attribute.size() && attribute[start].isSpace())
        ++start;
    return start;
}

QString odbcWithout(const QString& connectionString, Secret secret)
{
    QStringList kept;
    for (const QString& attribute : odbcAttributes(connectionString)) {
        const qsizetype value = passwordValueStart(attribute);
        if (value < 0)
            kept.append(attribute);
        else if (secret != Secret::Removed)
            kept.append(attribute.left(value) + hidden(attribute.mid(value), secret));
    }
    return kept.join(u';');
}

QString postgresqlWithout(QString address, Secret secret)
{
    const qsizetype authority = address.indexOf(QLatin1String("://")) + 3;
    qsizetype pathStart = authority;
    while (pathStart < address.size() && address[pathStart] != u'/' && address[pathStart] != u'?'
           && address[pathStart] != u'#')
        ++pathStart;
    // The user info runs to the last '@' of the authority: a password may hold an unencoded '@'.
    const qsizetype at = address.lastIndexOf(u'@', pathStart - 1);
    const qsizetype colon = at >= authority ? address.indexOf(u':', authority) : -1;
    if (colon >= 0 && colon < at) {
        if (secret == Secret::Removed)
            address.remove(colon, at - colon);
        else
            address.replace(colon + 1, at - colon - 1, hidden(address.mid(colon + 1, at - colon - 1), secret));
    }

    const qsizetype queryStart = address.indexOf(u'?', authority);
    if (queryStart < 0)
        return address;
    const qsizetype fragment = address.indexOf(u'#', queryStart);
    const qsizetype queryEnd = fragment < 0 ? address.size() : fragment;
    QStringList kept;
    for (const QString& item : address.mid(queryStart + 1, queryEnd - queryStart - 1).split(u'&')) {
        const QString key = item.section(u'=', 0, 0);
        if (key.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
            kept.append(item);
        else if (secret == Secret::Masked)
            kept.append(key + u'=' + mask);
        else if (secret == Secret::Blanked)
            kept.append(item.size() > key.size() ? key + u'=' + hidden(item.mid(key.size() + 1), secret) : item);
    }
    const QString query = kept.join(u'&');
    return address.left(queryStart) + (query.isEmpty() ? QString() : u'?' + query) + address.mid(queryEnd);
}

QString without(const QString& database, Secret secret)
{
    switch (databaseFormOf(database).kind) {
    case DatabaseKind::PostgreSql: return postgresqlWithout(database, secret);
    case DatabaseKind::Odbc: {
        const qsizetype prefixEnd = database.indexOf(u':') + 1;
        return database.left(prefixEnd) + odbcWithout(database.mid(prefixEnd), secret);
    }
    case DatabaseKind::Oracle:
    case DatabaseKind::Sqlite: break;
    }
    return database.contains(u'=') ? odbcWithout(database, secret) : database;
}

}  // namespace

QString withoutConnectionSecrets(const QString& database)
{
    return without(database, Secret::Masked);
}

QString databaseWithoutPassword(const QString& database)
{
    return without(database, Secret::Removed);
}

QString databaseWithPasswordsBlanked(const QString& database)
{
    return without(database, Secret::Blanked);
}

}  // namespace zeltorav::oracle
