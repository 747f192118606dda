#pragma once

#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/RecordingRunLog.h"

#include <QString>

#include <string>
#include <vector>

namespace zeltorav::testsupport {

// What every test of the runner needs: a session, a runner on it whose output the log keeps, and a look at
// what the database holds.
class ScriptRunFixture {
public:
    ScriptRunFixture();

    void logOn(const QString& username, const QString& password, const QString& database);
    // On a file of the folder given, made when missing.
    void logOnToSqlite(const QString& file);
    // As the superuser, on an empty database of that name on the shared server.
    void logOnToPostgres(const std::string& database);

    // Runs the lines as the script; fileName, where given, is what errors call it and where "@@" looks.
    void run(std::vector<std::string> lines, const std::string& fileName = {});
    void runFile(const std::string& path);

    // The first column of each row of the query, on the runner's own session.
    std::vector<std::string> rows(const std::string& sql);
    // The same in a session of its own on the same database, where only committed work shows.
    std::vector<std::string> committedRows(const std::string& sql) const;
    std::string logText() const;

    oracle::TOracleSession session;
    oracle::TOracleScript script{&session};
    RecordingRunLog log;

private:
    QString username_;
    QString password_;
    QString database_;
};

}  // namespace zeltorav::testsupport
