/*
 * Stores earlier logons as a QSettings array of user name and database pairs. Nothing is cached in
 * the object: entries() reads the array anew at each call, and databases() and remember() both
 * build on it. remember() merges the new logon into that list in memory, then replaces the stored
 * array. The database text passes through databaseWithoutPassword on the way in and on the way
 * out.
 */
#include "oracle/logon/LogonHistory.h"

#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/PrivateFiles.h"

#include <QFile>
#include <QSettings>

namespace zeltorav::oracle {

namespace {

const QString arrayKey = QStringLiteral("Logons");
const QString usernameKey = QStringLiteral("UserName");
const QString databaseKey = QStringLiteral("Database");

}  // namespace

QString LogonHistoryEntry::text() const
{
    return username + QLatin1Char('@') + database;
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
    for (int i = 0; i < count && entries.size() < size_; ++i) {
        settings.setArrayIndex(i);
        // Cleaning on reading too keeps a password already present in the stored settings from
        // reaching callers.
        entries.append(
            {settings.value(usernameKey).toString(), databaseWithoutPassword(settings.value(databaseKey).toString())});
    }
    settings.endArray();
    return entries;
}

QStringList LogonHistory::databases() const
{
    QStringList databases;
    for (const LogonHistoryEntry& entry : entries())
        databases.append(entry.database);
    databases.removeDuplicates();
    return databases;
}

void LogonHistory::remember(const QString& username, const QString& database)
{
    const LogonHistoryEntry latest{username, databaseWithoutPassword(database)};
    // The latest logon goes in before the size is checked, so it is stored even when size_ is 0.
    // With size 3 and A, B, C stored, remembering B gives B, A, C, and remembering D gives D, A,
    // B.
    QList<LogonHistoryEntry> kept{latest};
    for (const LogonHistoryEntry& entry : entries()) {
        if (kept.size() >= size_)
            break;
        if (!(entry == latest))
            kept.append(entry);
    }
    QSettings settings(organization_, application_);
    // Qt writes a new file readable by all and keeps the mode of one that exists.
    if (!preparePrivateFile(QFile::encodeName(settings.fileName()).toStdString()))
        return;
    // Without this, a shorter list would leave the higher-numbered elements of the old array in
    // the settings.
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
