#pragma once

#include "oracle/session/SqliteInsertCache.h"

#include <QSqlRecord>
#include <QSqlResult>
#include <QString>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zeltorav::oracle {

class SqliteStatement;

// What the session's own statements keep on one SQLite connection: the statements still open, so that
// logging off can end them before it closes the connection, as Qt's driver does with its own, and the
// inserts kept prepared.
class SqliteStatements {
public:
    explicit SqliteStatements(sqlite3* connection) : inserts_(connection) {}

    void add(SqliteStatement* statement) { open_.push_back(statement); }
    void remove(SqliteStatement* statement);
    SqliteInsertCache& inserts() { return inserts_; }
    void closeAll();

private:
    std::vector<SqliteStatement*> open_;
    SqliteInsertCache inserts_;
};

// One statement run on the connection of Qt's SQLite driver straight from its UTF-8 text: the driver's own
// statements go through UTF-16 and back, which costs as much as SQLite's work on a short INSERT. Rows and
// values come out as the driver gives them, so a QSqlQuery over it reads the same.
class SqliteStatement : public QSqlResult {
public:
    SqliteStatement(const QSqlDriver* driver, sqlite3* connection, std::shared_ptr<SqliteStatements> open);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepares the statement and runs it up to its first row. False when SQLite refuses it; errorMessage()
    // then says why.
    bool run(const std::string& sql);
    QString errorMessage() const;
    // Lets the statement go; later reads find no rows.
    void close();

protected:
    bool reset(const QString& query) override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchNext() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    void fail(const QString& what, const QString& reason);
    void failWithSqliteError(const QString& what);
    void describeColumns(bool hasRow);
    bool runKeptInsert(sqlite3_stmt* insert);

    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
    std::shared_ptr<SqliteStatements> open_;
    QSqlRecord columns_;
    bool firstRowWaiting_ = false;
    int changes_ = -1;
};

}  // namespace zeltorav::oracle
