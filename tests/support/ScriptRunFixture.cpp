/*
 * Drives a script runner against a real database and reads back the outcome. A logOn call comes
 * first, since it connects the session that the runner and rows share and keeps the logon that
 * committedRows repeats for a second session.
 */
#include "tests/support/ScriptRunFixture.h"

#include "oracle/language/StatementKind.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ScratchDatabases.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <utility>

namespace zeltorav::testsupport {
namespace {

std::vector<std::string> firstColumn(oracle::TOracleSession& session, const std::string& sql)
{
    QSqlQuery query = session.execute(sql, oracle::sqlKindOf(sql, session.dialect()));
    std::vector<std::string> values;
    // A new query stands before its first row, so next comes before any value; a NULL ends up as
    // an empty string.
    while (query.next())
        values.push_back(query.value(0).toString().toStdString());
    return values;
}

}  // namespace

ScriptRunFixture::ScriptRunFixture()
{
    script.setOutput(&log);
}

void ScriptRunFixture::logOn(const QString& username, const QString& password, const QString& database)
{
    username_ = username;
    password_ = password;
    database_ = database;
    session.setLogon(username, password, database);
    session.LogOn();
}

void ScriptRunFixture::logOnToSqlite(const QString& file)
{
    logOn(QString(), QString(), QStringLiteral("sqlite:") + file);
}

void ScriptRunFixture::logOnToPostgres(const std::string& database)
{
    // The database is dropped and created again here, so a second logon with the same name finds
    // nothing of the first.
    logOn(QString::fromStdString(PostgresServer::superuser()),
          QString::fromStdString(PostgresServer::superuserPassword()), postgresDatabase(database));
}

void ScriptRunFixture::run(std::vector<std::string> lines, const std::string& fileName)
{
    script.Lines = std::move(lines);
    // An empty name leaves the runner's FileName as an earlier run set it.
    if (!fileName.empty())
        script.FileName = fileName;
    script.Execute();
}

void ScriptRunFixture::runFile(const std::string& path)
{
    script.loadLinesFromFile(path);
    script.Execute();
}

std::vector<std::string> ScriptRunFixture::rows(const std::string& sql)
{
    return firstColumn(session, sql);
}

std::vector<std::string> ScriptRunFixture::committedRows(const std::string& sql) const
{
    // Being a separate connection, this one cannot see what the runner's session has not
    // committed.
    oracle::TOracleSession other;
    other.setLogon(username_, password_, database_);
    other.LogOn();
    return firstColumn(other, sql);
}

std::string ScriptRunFixture::logText() const
{
    return ::testing::PrintToString(log.lines);
}

}  // namespace zeltorav::testsupport
