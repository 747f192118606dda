/*
 * Translates between libpq's connection texts and Qt's connection settings, and rewrites such
 * texts. For a logon, libpq splits the address into options; host, port, database, user and
 * password go to Qt's setters, and the rest are quoted again into one option string. The rewriting
 * functions edit the text in place instead of rebuilding it from parsed options, and so must tell
 * a URI from a keyword/value string at each change.
 */
#include "oracle/session/PostgresConnectionString.h"

#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/DatabaseText.h"
#include "oracle/secrets/PasswordMask.h"

#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace zeltorav::oracle {
namespace {

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// libpq's message may quote a piece of the text it could not read, and that piece may hold a
// password.
QString masked(const QString& message, const QString& database)
{
    PasswordMask mask;
    mask.setPasswords(connectionPasswords(database));
    return mask.apply(message);
}

// libpq's quoting of a value in a keyword/value string.
QString quotedValue(QString value)
{
    // Backslashes are doubled first; the other way round, the backslash put before a quote would
    // be doubled too. The value a'b\c becomes 'a\'b\\c'.
    value.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

Options parsedOptions(const ConnectionRequest& request)
{
    char* failure = nullptr;
    Options options(PQconninfoParse(request.address.toUtf8().constData(), &failure), &PQconninfoFree);
    if (options)
        return options;
    // libpq allocates the message, so PQfreemem must release it; it stays null when memory ran
    // out.
    const std::unique_ptr<char, decltype(&PQfreemem)> owned(failure, &PQfreemem);
    const QString reason = failure ? QString::fromUtf8(failure).trimmed() : QStringLiteral("out of memory");
    throw std::runtime_error(QStringLiteral("The database \"%1\" is not of the form %2: %3")
                                 .arg(withoutConnectionSecrets(request.database.trimmed()), request.form.form,
                                      masked(reason, request.database))
                                 .toStdString());
}

}  // namespace

void configurePostgresConnection(QSqlDatabase& connection, const ConnectionRequest& request)
{
    const Options options = parsedOptions(request);
    QString username = request.username;
    QString password = request.password;
    QStringList passedOn;
    bool timeoutGiven = false;
    // The array ends at a null keyword. An option the text does not name has a null value and is
    // skipped, which leaves its default to libpq.
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        // A port list such as 5432,5433 is no single number, so it falls through to the last
        // branch and travels as a quoted option.
        bool isNumber = false;
        if (keyword == QLatin1String("host")) {
            connection.setHostName(value);
        } else if (keyword == QLatin1String("dbname")) {
            connection.setDatabaseName(value);
        } else if (keyword == QLatin1String("user")) {
            if (username.isEmpty())
                username = value;
        } else if (keyword == QLatin1String("password")) {
            if (password.isEmpty())
                password = value;
        } else if (keyword == QLatin1String("port") && (value.toInt(&isNumber), isNumber)) {
            connection.setPort(value.toInt());
        } else {
            // Qt's driver reads ';' in its options as a blank, which no quoting keeps from it.
            if (value.contains(u';'))
                throw std::runtime_error(
                    QStringLiteral("The database \"%1\" gives %2 a value with ';', which Qt's PostgreSQL driver "
                                   "cannot pass on; give it in the PG* environment or a service file instead.")
                        .arg(withoutConnectionSecrets(request.database.trimmed()), keyword)
                        .toStdString());
            passedOn.append(keyword + u'=' + quotedValue(value));
            timeoutGiven = timeoutGiven || keyword == QLatin1String("connect_timeout");
        }
    }
    // A connect_timeout in the database text wins over the request's logonTimeout, and a
    // logonTimeout of 0 adds none.
    if (request.logonTimeout > 0 && !timeoutGiven)
        passedOn.append(QStringLiteral("connect_timeout=%1").arg(request.logonTimeout));
    connection.setUserName(username);
    connection.setPassword(password);
    connection.setConnectOptions(passedOn.join(u' '));
}

// libpq reads a URI's user info up to '@' or '/', its hosts up to '/' or '?', and its path up to '?'; a
// keyword/value string takes the last value of a keyword.
QString postgresDatabaseNamed(const QString& databaseText, const QString& name)
{
    QString text = databaseText.trimmed();
    // Only a URI keeps its scheme for libpq.
    if (!databaseFormOf(text).prefixKept)
        return text + QLatin1String(" dbname=") + quotedValue(name);
    const qsizetype authority = text.indexOf(QLatin1String("://")) + 3;
    qsizetype hosts = authority;
    while (hosts < text.size() && text[hosts] != u'@' && text[hosts] != u'/')
        ++hosts;
    // Without '@' the scan stopped at the path or the end, so there is no user info and the hosts
    // start right after "://".
    hosts = hosts < text.size() && text[hosts] == u'@' ? hosts + 1 : authority;
    qsizetype path = hosts;
    while (path < text.size() && text[path] != u'/' && text[path] != u'?')
        ++path;
    qsizetype pathEnd = path;
    while (pathEnd < text.size() && text[pathEnd] != u'?')
        ++pathEnd;
    return text.replace(path, pathEnd - path, u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QString postgresDatabaseWith(const QString& databaseText, const std::vector<std::pair<QString, QString>>& settings)
{
    QString text = databaseText.trimmed();
    for (const auto& [keyword, value] : settings) {
        if (keyword == QLatin1String("dbname"))
            text = postgresDatabaseNamed(text, value);
        else if (!databaseFormOf(text).prefixKept)
            text += u' ' + keyword + u'=' + quotedValue(value);
        else
            text += (text.contains(u'?') ? u'&' : u'?') + keyword + u'='
                    + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return text;
}

QString postgresUserOf(const QString& databaseText)
{
    const QString text = databaseText.trimmed();
    const DatabaseForm& form = databaseFormOf(text);
    // libpq does not know the prefix of a keyword/value text, so it is cut off before parsing.
    const QString address = form.prefixKept ? text : text.mid(form.prefix.size());
    const Options options(PQconninfoParse(address.toUtf8().constData(), nullptr), &PQconninfoFree);
    // A text libpq refuses gives null options, so the loop does not run and the result is empty.
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
        if (option->val && QLatin1String(option->keyword) == QLatin1String("user"))
            return QString::fromUtf8(option->val);
    }
    return {};
}

}  // namespace zeltorav::oracle
