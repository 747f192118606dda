#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zeltorav::oracle {

struct LogonHistoryEntry {
    QString username;
    QString database;

    QString text() const;  // "user@database", as typed in a logon string
    bool operator==(const LogonHistoryEntry&) const = default;
};

// The earlier logons kept with QSettings(organization, application), newest first. Passwords are never
// kept, not even one written into the database text.
class LogonHistory {
public:
    LogonHistory(QString organization, QString application, int size);

    QList<LogonHistoryEntry> entries() const;
    QStringList databases() const;  // of the entries, newest first, without repeats
    // Puts the logon first; an equal earlier entry moves up rather than repeating, the oldest beyond the
    // size are dropped.
    void remember(const QString& username, const QString& database);

private:
    QString organization_;
    QString application_;
    int size_;
};

}  // namespace zeltorav::oracle
