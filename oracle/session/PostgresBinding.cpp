/*
 * Runs one command with parameters, through Qt's prepared query or straight through libpq. Both
 * ways first call startCommand, and on failure undo the command before they throw CommandError or
 * what commandError makes. On success they leave pending_ set, since the caller has yet to read
 * the rows.
 */
#include "oracle/session/PostgresBackend.h"
#include "oracle/session/PostgresRows.h"

#include <QSqlError>

#include <libpq-fe.h>

namespace zeltorav::oracle {

QSqlQuery PostgresBackend::executeBound(const std::string& text, const SqlKind& kind, std::vector<BoundValue>& values)
{
    startCommand(kind);
    try {
        QSqlQuery query = runBound(QString::fromUtf8(text), values);
        pending_ = PendingCommand{transactionRoleOf(kind)};
        return query;
    } catch (const CommandError&) {
        undoFailedCommand();
        throw;
    }
}

QSqlQuery PostgresBackend::executeWithParameters(const std::string& text, const SqlKind& kind,
                                                 const std::vector<std::string>& values)
{
    std::vector<const char*> texts;
    // The pointers reach into the caller's strings, so values must stay unchanged until
    // PQexecParams returns.
    for (const std::string& value : values)
        texts.push_back(value.c_str());
    // Refused before startCommand, so there is nothing to undo here.
    if (texts.size() > 65535)
        throw commandError(QStringLiteral("too many bind parameters: %1").arg(texts.size()));
    startCommand(kind);
    PGresult* result =
        PQexecParams(handle_, text.c_str(), static_cast<int>(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        QString failure = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed()
                                 : QString::fromUtf8(PQerrorMessage(handle_)).trimmed();
        // An empty text, for example, yields PGRES_EMPTY_QUERY with no error message, so the
        // status name is reported instead.
        if (status != PGRES_FATAL_ERROR)
            failure = QStringLiteral("the statement's result is not rows or a count: %1")
                          .arg(QString::fromLatin1(PQresStatus(status)));
        PQclear(result);
        undoFailedCommand();
        throw commandError(failure);
    }
    pending_ = PendingCommand{transactionRoleOf(kind)};
    // The result is not cleared on this path: PostgresRows reads from it.
    return QSqlQuery(new PostgresRows(connection_.driver(), result));
}

}  // namespace zeltorav::oracle
