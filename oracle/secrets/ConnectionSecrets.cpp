#include "oracle/secrets/ConnectionSecrets.h"

#include "oracle/secrets/DatabaseText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace zeltorav::oracle {

namespace {

// What becomes of each password found: the text that stands for it, or none to leave it out with its key.
using Replacement = std::function<std::optional<QString>(const QString& password)>;

const QString mask = QStringLiteral("***");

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

QString odbcWithout(const QString& connectionString, const Replacement& replace)
{
    QStringList kept;
    for (const QString& attribute : odbcAttributes(connectionString)) {
        const qsizetype value = passwordValueStart(attribute);
        if (value < 0) {
            kept.append(attribute);
            continue;
        }
        if (const std::optional<QString> shown = replace(attribute.mid(value)))
            kept.append(attribute.left(value) + *shown);
    }
    return kept.join(u';');
}

// Where a password= query item starts (at its '?' or '&'), or the end of the text.
qsizetype passwordItemStart(const QString& address, qsizetype from)
{
    static const QRegularExpression item(QStringLiteral("[?&]\\s*password\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = item.match(address, from);
    return found.hasMatch() ? found.capturedStart() : address.size();
}

// A password may hold '/', '?', '#' and '@' unencoded, so the user info runs to the last '@' before any
// password= query item, and a query item to the next '&' (a fragment means nothing to libpq).
QString postgresqlWithout(QString address, const Replacement& replace)
{
    const qsizetype authority = address.indexOf(QLatin1String("://")) + 3;
    const qsizetype at = address.lastIndexOf(u'@', passwordItemStart(address, authority) - 1);
    const bool hasUserInfo = at >= authority;
    const qsizetype queryStart = address.indexOf(u'?', hasUserInfo ? at + 1 : authority);

    // The query first: what is replaced there leaves the positions before it as they are.
    if (queryStart >= 0) {
        QStringList kept;
        for (const QString& item : address.mid(queryStart + 1).split(u'&')) {
            const QString key = item.section(u'=', 0, 0);
            const QString keyword = QUrl::fromPercentEncoding(key.trimmed().toUtf8());
            if (keyword.compare(QLatin1String("password"), Qt::CaseInsensitive) != 0 || item.size() == key.size())
                kept.append(item);
            else if (const std::optional<QString> shown = replace(item.mid(key.size() + 1)))
                kept.append(key + u'=' + *shown);
        }
        const QString query = kept.join(u'&');
        address.truncate(queryStart);
        if (!query.isEmpty())
            address.append(u'?' + query);
    }

    const qsizetype colon = hasUserInfo ? address.indexOf(u':', authority) : -1;
    if (colon >= 0 && colon < at) {
        if (const std::optional<QString> shown = replace(address.mid(colon + 1, at - colon - 1)))
            address.replace(colon + 1, at - colon - 1, *shown);
        else
            address.remove(colon, at - colon);
    }
    return address;
}

qsizetype skipBlanks(const QString& text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

// libpq's keyword/value string: keyword = value, the value in single quotes or up to a blank, a backslash
// taking the next character as it is. Read as libpq reads it up to where it would refuse the text.
QString keywordValuesWithout(QString text, const Replacement& replace)
{
    struct Found {
        qsizetype keyword, value, end;
    };
    std::vector<Found> passwords;
    qsizetype at = skipBlanks(text, 0);
    while (at < text.size()) {
        const qsizetype keyword = at;
        while (at < text.size() && !text[at].isSpace() && text[at] != u'=')
            ++at;
        const QString name = text.mid(keyword, at - keyword);
        at = skipBlanks(text, at);
        if (at >= text.size() || text[at] != u'=')
            break;
        const qsizetype value = at = skipBlanks(text, at + 1);
        const bool quoted = at < text.size() && text[at] == u'\'';
        at += quoted ? 1 : 0;
        while (at < text.size() && (quoted ? text[at] != u'\'' : !text[at].isSpace()))
            at += text[at] == u'\\' ? 2 : 1;
        at = std::min(at + (quoted ? 1 : 0), text.size());
        if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            passwords.push_back({keyword, value, at});
        at = skipBlanks(text, at);
    }
    // From the end, so that what is replaced leaves the positions before it as they are.
    bool removed = false;
    for (auto found = passwords.rbegin(); found != passwords.rend(); ++found) {
        if (const std::optional<QString> shown = replace(text.mid(found->value, found->end - found->value))) {
            text.replace(found->value, found->end - found->value, *shown);
        } else {
            text.remove(found->keyword, skipBlanks(text, found->end) - found->keyword);
            removed = true;
        }
    }
    while (removed && !text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString without(const QString& database, const Replacement& replace)
{
    const DatabaseForm& form = databaseFormOf(database);
    switch (form.kind) {
    case DatabaseKind::PostgreSql: {
        if (form.prefixKept)
            return postgresqlWithout(database, replace);
        const qsizetype prefixEnd = database.indexOf(u':') + 1;
        return database.left(prefixEnd) + keywordValuesWithout(database.mid(prefixEnd), replace);
    }
    case DatabaseKind::Odbc: {
        const qsizetype prefixEnd = database.indexOf(u':') + 1;
        return database.left(prefixEnd) + odbcWithout(database.mid(prefixEnd), replace);
    }
    case DatabaseKind::Oracle:
    case DatabaseKind::Sqlite: break;
    }
    return database.contains(u'=') ? odbcWithout(database, replace) : database;
}

// How a server or driver may write a password back: as it was typed, or as the driver reads it.
QStringList spellingsOf(const QString& password)
{
    QStringList spellings{password};
    if (password.size() >= 2 && password.startsWith(u'{') && password.endsWith(u'}'))
        spellings.append(password.mid(1, password.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}")));
    const QString decoded = QUrl::fromPercentEncoding(password.toUtf8());
    if (decoded != password)
        spellings.append(decoded);
    // libpq's keyword/value quoting.
    const bool quoted = password.size() >= 2 && password.startsWith(u'\'') && password.endsWith(u'\'');
    QString unescaped;
    for (qsizetype i = quoted ? 1 : 0; i < password.size() - (quoted ? 1 : 0); ++i) {
        if (password[i] == u'\\' && i + 1 < password.size())
            ++i;
        unescaped.append(password[i]);
    }
    if (unescaped != password)
        spellings.append(unescaped);
    return spellings;
}

}  // namespace

QString withoutConnectionSecrets(const QString& database)
{
    return without(database, [](const QString&) { return mask; });
}

QString databaseWithoutPassword(const QString& database)
{
    return without(database, [](const QString&) { return std::optional<QString>(); });
}

QString databaseWithPasswordsBlanked(const QString& database)
{
    return without(database, [](const QString& password) { return QString(password.size(), u'*'); });
}

QStringList connectionPasswords(const QString& database)
{
    QStringList passwords;
    without(database, [&passwords](const QString& password) {
        if (!password.isEmpty())
            passwords.append(spellingsOf(password));
        return password;
    });
    return passwords;
}

}  // namespace zeltorav::oracle
