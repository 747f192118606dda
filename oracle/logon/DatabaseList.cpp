/*
 * Gathers the databases a user can choose from: the aliases of tnsnames.ora, the ODBC data sources
 * and the embedded SQLite file. databaseChoices joins these with the earlier databases, and each
 * source can also be asked for alone. The alias reader is a small scanner that follows IFILE
 * entries by recursion, sharing one set of visited files and one result list. Sources that are
 * absent or cannot be read simply add nothing, so no error reaches the caller.
 */
#include "oracle/logon/DatabaseList.h"

#include "oracle/secrets/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sql.h>
#include <sqlext.h>

#include <array>

namespace zeltorav::oracle {

namespace {

// The line breaks stay, because collectAliases ends a value without parentheses at the end of its
// line.
QString withoutComments(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
    }
    return lines.join(QLatin1Char('\n'));
}

// Appends the aliases of one file and, at the place of each IFILE entry, those of the included
// file.
void collectAliases(const QString& path, QSet<QString>& visitedFiles, QStringList& aliases)
{
    // The canonical path is the same for each spelling or symbolic link of a file, and empty when
    // the file does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visitedFiles.contains(canonical))
        return;
    // Marked before reading, so that a file which includes itself, directly or through another,
    // ends the recursion.
    visitedFiles.insert(canonical);
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = withoutComments(QString::fromUtf8(file.readAll()));

    // Only names at parenthesis depth 0 are aliases; what follows their '=' is the description.
    qsizetype pos = 0;
    // Each round takes one entry. "A, B = (DESCRIPTION=(X=1))" has the head "A, B", the scan goes
    // past the last parenthesis, and both A and B are added; the '=' signs inside are never seen
    // as entries.
    while (pos < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        if (equals < 0)
            break;
        const QString head = text.mid(pos, equals - pos);
        pos = equals + 1;
        // Line breaks are skipped as well, so a description may begin on the line below its alias.
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        QString value;
        if (pos < text.size() && text.at(pos) == QLatin1Char('(')) {
            int depth = 0;
            // The first pass stands on the opening parenthesis and raises the depth to 1, so the
            // loop ends just past its partner, or at the end of the text if it is never closed.
            do {
                if (text.at(pos) == QLatin1Char('('))
                    ++depth;
                else if (text.at(pos) == QLatin1Char(')'))
                    --depth;
                ++pos;
            } while (pos < text.size() && depth > 0);
        } else {
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), pos);
            const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
            // Only this form fills value, which is used as the path of an IFILE entry.
            value = text.mid(pos, end - pos).trimmed();
            pos = end;
        }
        for (const QString& name : head.split(QLatin1Char(','))) {
            const QString alias = name.trimmed();
            if (alias.isEmpty())
                continue;
            if (alias.compare(QLatin1String("IFILE"), Qt::CaseInsensitive) == 0) {
                const QString included = QDir(QFileInfo(canonical).absolutePath()).absoluteFilePath(value);
                collectAliases(included, visitedFiles, aliases);
            } else {
                aliases.append(alias);
            }
        }
    }
}

// A TNS_ADMIN folder without the file does not end the search; ORACLE_HOME is tried next.
QString tnsnamesFile()
{
    const std::array<QString, 2> folders{
        qEnvironmentVariable("TNS_ADMIN"),
        qEnvironmentVariableIsEmpty("ORACLE_HOME")
            ? QString()
            : qEnvironmentVariable("ORACLE_HOME") + QStringLiteral("/network/admin"),
    };
    for (const QString& folder : folders) {
        // An empty name would make QDir look in the current folder.
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("tnsnames.ora"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The environment handle is freed on every path out of the listing.
class OdbcEnvironment {
public:
    OdbcEnvironment()
    {
        // A failed allocation leaves the null handle, which callers must check for. The ODBC
        // version has to be declared before the environment is used for anything else.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_)))
            handle_ = SQL_NULL_HENV;
        else
            SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~OdbcEnvironment()
    {
        if (handle_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, handle_);
    }
    // Two owners of one handle would free it twice.
    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

    SQLHENV handle() const { return handle_; }

private:
    SQLHENV handle_ = SQL_NULL_HENV;
};

}  // namespace

QStringList tnsAliasesInFile(const QString& path)
{
    QSet<QString> visitedFiles;
    QStringList aliases;
    collectAliases(path, visitedFiles, aliases);
    return aliases;
}

QStringList tnsAliases()
{
    const QString path = tnsnamesFile();
    return path.isEmpty() ? QStringList() : tnsAliasesInFile(path);
}

QStringList odbcDataSources()
{
    QStringList sources;
    const OdbcEnvironment environment;
    if (environment.handle() == SQL_NULL_HENV)
        return sources;
    // One more than the longest name, for the terminating null by which the name is read below.
    std::array<SQLCHAR, SQL_MAX_DSN_LENGTH + 1> name{};
    std::array<SQLCHAR, 256> description{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call starts the listing and later ones continue it, until there is no more data or
    // an error occurs. SQL_SUCCEEDED also accepts success with information, so a description cut
    // to fit its buffer does not stop the loop.
    while (SQL_SUCCEEDED(SQLDataSources(environment.handle(), direction, name.data(),
                                        static_cast<SQLSMALLINT>(name.size()), &nameLength, description.data(),
                                        static_cast<SQLSMALLINT>(description.size()), &descriptionLength))) {
        sources.append(QStringLiteral("odbc:") + QString::fromUtf8(reinterpret_cast<const char*>(name.data())));
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

// Calling this has a side effect on disk: the folder is created, though not the database file.
QString embeddedDatabase()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    createPrivateFolder(QFile::encodeName(folder).toStdString());
    return QStringLiteral("sqlite:") + QDir(folder).absoluteFilePath(QStringLiteral("zeltorav.db"));
}

QStringList databaseChoices(const QStringList& earlierDatabases)
{
    QStringList choices = tnsAliases();
    choices += odbcDataSources();
    choices.append(embeddedDatabase());
    choices += earlierDatabases;
    // The first occurrence stays, so an earlier database that is also a TNS alias keeps its place
    // among the aliases. The comparison is case-sensitive: "orcl" and "ORCL" both remain.
    choices.removeDuplicates();
    choices.removeAll(QString());
    return choices;
}

}  // namespace zeltorav::oracle
