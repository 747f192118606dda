// SQL and PL/SQL on every database: run alone or sent ahead, its rows printed, its feedback or failure written.
#include "oracle/language/CommandEncoding.h"
#include "oracle/language/CopyCommand.h"
#include "oracle/language/StatementKind.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/QueryPrinter.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/session/Session.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

namespace zeltorav::oracle {
namespace {

bool changesRows(SqlVerb verb)
{
    return verb == SqlVerb::Insert || verb == SqlVerb::Update || verb == SqlVerb::Delete || verb == SqlVerb::Merge;
}

}  // namespace

void ScriptRun::runSql(const ScriptCommand& command, const std::string& path)
{
    // Decoding would put replacement characters in place of such bytes: the database would get another text.
    if (const std::optional<std::string> undecodable = undecodableCommandMessage(command)) {
        reportFailure(command, path, QString::fromStdString(*undecodable));
        return;
    }
    if (reportIfLoggedOff(command, path)) {
        reactTo(state.sqlError);
        return;
    }
    const SqlKind kind = sqlKindOf(command.sendText, state.dialect);
    try {
        // Statements sent together that COPY from or to the client go by the copy protocol too, their rows
        // but a COPY's unshown.
        if (kind.verb == SqlVerb::Copy
            || (command.psql.together && clientCopyOf(command.sendText) != CopyStream::None)) {
            bool given = false;
            const CopyInput data = [&](std::string& piece) {
                piece = command.copyData;
                return !std::exchange(given, true) && !piece.empty();
            };
            const long long rowCount =
                session->copy(command.sendText, kind, data, [this](const QString& row) { write(row); });
            if (autoCommit())
                session->commit();
            writeFeedback(kind, rowCount);
            return;
        }
        if (command.psql.bindValues && !session->takesParameters()) {
            reportFailure(command, path,
                          QStringLiteral("\\bind is supported on PostgreSQL only: the statement was not run"));
            return;
        }
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query = command.psql.bindValues
                              ? session->executeWithParameters(command.sendText, kind, *command.psql.bindValues)
                              : executeStatement(command.sendText, kind);
        long long rowCount = -1;
        SqlKind feedbackKind = kind;
        if (command.psql.gsetPrefix) {
            takeGset(query, command, path);
            return;
        }
        if (query.isSelect()) {
            QueryPrinter printer(
                session->TrimStringFields, session->passwordMask(), [this](const QString& line) { writeOwn(line); },
                queryLayout(command.psql.expanded));
            rowCount = printer.print(query);
            takeNewValues(printer);
            if (!changesRows(kind.verb))
                feedbackKind = SqlKind{SqlVerb::Select, {}, false};
            // psql's tuples only leaves out the count under the rows too.
            if (state.psqlPrint.tuplesOnly)
                rowCount = 0;
        } else if (changesRows(kind.verb)) {
            // Only DML has a count: QSQLITE keeps the count of the last DML after DDL.
            rowCount = query.numRowsAffected();
        }
        session->finishCommand(query);
        if (autoCommit())
            session->commit();
        rememberStoredObject(command, kind);
        writeFeedback(feedbackKind, rowCount);
        if (state.timing)
            writeOwn(QStringLiteral("Time: %1 ms").arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 3));
    } catch (const CommandError& error) {
        reportDatabaseError(command, path, QString::fromUtf8(error.what()));
        reactTo(state.sqlError);
    }
}

// Only a command that names a declared variable is bound: every other runs as it is.
QSqlQuery ScriptRun::executeStatement(const std::string& sendText, const SqlKind& kind)
{
    if (state.bindVariables.empty())
        return session->execute(sendText, kind);
    const std::vector<std::string> named = state.bindVariables.namedIn(sendText, state.dialect);
    if (named.empty())
        return session->execute(sendText, kind);
    // A PL/SQL block may set them; SQL only reads them.
    const bool block = kind.verb == SqlVerb::PlSqlBlock;
    std::vector<BoundValue> values;
    for (const std::string& spelling : named)
        values.push_back({QString::fromStdString(":" + spelling), state.bindVariables.find(spelling)->value, block});
    QSqlQuery query = session->executeBound(sendText, kind, values);
    for (std::size_t i = 0; i < named.size(); ++i)
        if (block)
            state.bindVariables.assign(named[i], values[i].value);
    return query;
}

QueryLayout ScriptRun::queryLayout(bool expanded) const
{
    return state.psqlPrint.applied(queryLayoutOf(state.settings), expanded);
}

// \gset: the one row's values become the variables named by the prefix and the columns; a NULL unsets.
void ScriptRun::takeGset(QSqlQuery& query, const ScriptCommand& command, const std::string& path)
{
    const auto fail = [&](const QString& message) {
        session->finishCommand(query);
        reportFailure(command, path, message);
    };
    if (!query.isSelect())
        return fail(QStringLiteral("\\gset: the statement returned no rows"));
    if (!query.next())
        return fail(QStringLiteral("no rows returned for \\gset"));
    const QSqlRecord row = query.record();
    if (query.next())
        return fail(QStringLiteral("more than one row returned for \\gset"));
    session->finishCommand(query);
    for (int i = 0; i < row.count(); ++i) {
        const std::string name = *command.psql.gsetPrefix + row.fieldName(i).toStdString();
        if (row.isNull(i))
            state.psqlVariables.unset(name);
        else if (const std::string value = row.value(i).toString().toStdString();
                 applyPsqlVariable(*this, command, path, name, value))
            state.psqlVariables.set(name, value);
    }
    if (autoCommit())
        session->commit();
}

void ScriptRun::rememberStoredObject(const ScriptCommand& command, const SqlKind& kind)
{
    if (kind.verb != SqlVerb::Create)
        return;
    std::pair<std::string, std::string> object = storedObjectOf(command.sendText, kind.object);
    if (!object.second.empty())
        state.storedObject = std::move(object);
}

void ScriptRun::takeNewValues(const QueryPrinter& printer)
{
    if (printer.lastRow().isEmpty())
        return;
    for (const auto& [columnName, variable] : state.newValues) {
        for (qsizetype i = 0; i < printer.columnNames().size(); ++i) {
            if (printer.columnNames()[i].toUpper().toStdString() == columnName && !variable.empty())
                variables.define(variable, printer.lastRow()[i].toStdString());
        }
    }
}

// Work sent ahead is written when its outcome comes, as runSql would have written it.
bool ScriptRun::sendAhead(const ScriptCommand& command, const std::string& path)
{
    // What WHENEVER SQLERROR does on a failure, and a command bound to the script's variables, are for the
    // command at hand alone, not for one among others in flight.
    if (autoCommit() || command.kind != ScriptCommand::Kind::Sql || command.kept || state.loggedOff
        || state.sqlError != ErrorReaction{} || command.psql != ScriptCommand::PsqlSending{} || !command.refusal.empty()
        || state.timing
        || (!state.bindVariables.empty() && !state.bindVariables.namedIn(command.sendText, state.dialect).empty()))
        return false;
    const SqlKind kind = sqlKindOf(command.sendText, state.dialect);
    if (!pipeline_.accepts(command, kind))
        return false;
    try {
        pipeline_.submit(command, path, kind);
    } catch (const CommandError& error) {
        if (state.settings.echo)
            output.writeEcho(command.echoText);
        reportDatabaseError(command, path, QString::fromUtf8(error.what()));
        countCommand();
    }
    return true;
}

bool ScriptRun::writeOutcome(const CommandPipeline::Sent& sent, const CommandOutcome& outcome)
{
    if (state.settings.echo)
        output.writeEcho(sent.command.echoText);
    for (const QString& message : outcome.serverMessages)
        write(message);
    if (outcome.failed()) {
        reportDatabaseError(sent.command, sent.path, outcome.failure);
    } else {
        writeFeedback(sent.kind, changesRows(sent.kind.verb) ? outcome.rowCount : -1);
    }
    countCommand();
    return !ended();
}

}  // namespace zeltorav::oracle
