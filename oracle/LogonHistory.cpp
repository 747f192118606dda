/*
 * Keeps a short list of recent logons in QSettings, newest first, with passwords taken out of the
 * database text. remember() reads the stored list through entries(), puts the new logon in front
 * and writes the whole array back; databases() is drawn from the same list. Passwords are removed
 * both before storing and after reading, by a way chosen from the prefix of the database text.
 */
#include "LogonHistory.h"

#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace zeltorav::oracle {

namespace {

const QString arrayKey = QStringLiteral("Logons");
const QString usernameKey = QStringLiteral("UserName");
const QString databaseKey = QStringLiteral("Database");

// Splits at ';' outside {braces}, where ODBC lets a value contain ';'.
QStringList odbcAttributes(const QString& connectionString)
{
    QStringList attributes;
    QString current;
    bool braced = false;
    for (const QChar c : connectionString) {
        if (c == QLatin1Char('{'))
            braced = true;
        else if (c == QLatin1Char('}'))
            braced = false;
        // The braces stay in the text, so joining the parts with ';' restores it: "A={x;y};B=1"
        // gives "A={x;y}" and "B=1".
        if (c == QLatin1Char(';') && !braced) {
            attributes.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last attribute has no ';' after it and is added here; an empty string therefore gives
    // one empty part.
    attributes.append(current);
    return attributes;
}

bool isPasswordKey(const QString& key)
{
    const QString name = key.trimmed();
    return name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

QString odbcWithoutPassword(const QString& connectionString)
{
    QStringList kept;
    for (const QString& attribute : odbcAttributes(connectionString)) {
        // The key is the text before the first '=', so a value that holds '=' does not matter:
        // "DSN=a;PWD=b=c;UID=d" becomes "DSN=a;UID=d".
        if (!isPasswordKey(attribute.section(QLatin1Char('='), 0, 0)))
            kept.append(attribute);
    }
    return kept.join(QLatin1Char(';'));
}

QString postgresqlWithoutPassword(const QString& address)
{
    QUrl url(address);
    QUrlQuery query(url);
    const bool queryPassword = query.hasQueryItem(QStringLiteral("password"));
    // Without a password the address is returned as it was typed, since toString() could spell it
    // differently.
    if (!url.isValid() || (url.password().isEmpty() && !queryPassword))
        return address;
    url.setPassword(QString());
    query.removeAllQueryItems(QStringLiteral("password"));
    // The query is a separate copy, so its change reaches the address only when it is set again.
    url.setQuery(query);
    return url.toString();
}

}  // namespace

QString LogonHistoryEntry::text() const
{
    return username + QLatin1Char('@') + database;
}

QString databaseWithoutPassword(const QString& database)
{
    const QString odbcPrefix = QStringLiteral("odbc:");
    // Text after the prefix without any '=' is not a list of attributes and is kept whole.
    if (database.startsWith(odbcPrefix, Qt::CaseInsensitive) && database.contains(QLatin1Char('=')))
        return database.left(odbcPrefix.size()) + odbcWithoutPassword(database.mid(odbcPrefix.size()));
    if (database.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive))
        return postgresqlWithoutPassword(database);
    return database;
}

LogonHistory::LogonHistory(QString organization, QString application, int size)
    : organization_(std::move(organization)), application_(std::move(application)), size_(size)
{
}

QList<LogonHistoryEntry> LogonHistory::entries() const
{
    QSettings settings(organization_, application_);
    QList<LogonHistoryEntry> entries;
    const int count = settings.beginReadArray(arrayKey);
    // The stored array may be longer than size_, for instance after a run with a larger limit; the
    // surplus is not read.
    for (int i = 0; i < count && entries.size() < size_; ++i) {
        settings.setArrayIndex(i);
        entries.append({settings.value(usernameKey).toString(),
                        databaseWithoutPassword(settings.value(databaseKey).toString())});
    }
    settings.endArray();
    return entries;
}

QStringList LogonHistory::databases() const
{
    QStringList databases;
    for (const LogonHistoryEntry& entry : entries())
        databases.append(entry.database);
    // The first of equal names stays, so the order remains that of the latest use.
    databases.removeDuplicates();
    return databases;
}

void LogonHistory::remember(const QString& username, const QString& database)
{
    const LogonHistoryEntry latest{username, databaseWithoutPassword(database)};
    // With a size of 3 and A, B, C stored, remembering B gives B, A, C, and remembering D gives D,
    // A, B.
    QList<LogonHistoryEntry> kept{latest};
    for (const LogonHistoryEntry& entry : entries()) {
        if (kept.size() >= size_)
            break;
        if (!(entry == latest))
            kept.append(entry);
    }
    QSettings settings(organization_, application_);
    // Old entries are removed first, or those beyond the end of a shorter new list would stay in
    // the settings. The list was read before this, so nothing kept is lost.
    settings.remove(arrayKey);
    settings.beginWriteArray(arrayKey, static_cast<int>(kept.size()));
    for (int i = 0; i < kept.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(usernameKey, kept[i].username);
        settings.setValue(databaseKey, kept[i].database);
    }
    settings.endArray();
    settings.sync();
}

}  // namespace zeltorav::oracle
