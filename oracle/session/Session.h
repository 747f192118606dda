#pragma once

#include "oracle/session/DatabaseTarget.h"
#include "oracle/language/ScriptDialect.h"
#include "oracle/session/ComponentSettings.h"
#include "oracle/language/StatementKind.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct pg_conn;
struct sqlite3;

namespace zeltorav::oracle {

class SqliteStatements;

// The database refused one command; the message is the database's own.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One database session over a Qt SQL connection. The database text picks the driver:
//   "odbc:<data source name or connection string>"   QODBC
//   "postgresql://host[:port]/dbname"                 QPSQL
//   "sqlite:<file path>"                              QSQLITE (no user name needed)
//   anything else: an Oracle connect identifier        QOCI
// Work runs as on Oracle with AutoCommit off: nothing is committed until a command commits it, and a failed
// command undoes only itself.
class TOracleSession : public QObject, public SessionSettings {
    Q_OBJECT

public:
    explicit TOracleSession(QObject* parent = nullptr);
    ~TOracleSession() override;  // logs off

    void setLogon(const QString& username, const QString& password, const QString& database);
    QString username() const;
    QString database() const;

    // False before LogOn, after LogOff, and once the connection to the server has been lost.
    bool Connected() const;
    // Logs off first when connected. Throws std::runtime_error naming the database, with the database's
    // message; the password never appears in it.
    void LogOn();
    // No effect when not connected.
    void LogOff();
    // After a command failed with reason: when the connection to the server is gone (a probe tells), lets
    // it go and throws std::runtime_error naming the database, so that a run ends at the first command the
    // loss fails instead of failing every one after it. Returns when the connection is alive.
    void endIfConnectionLost(const QString& reason);

    // Whose rules the scripts of this database follow, from the database text.
    Dialect dialect() const;
    QSqlDatabase connection() const;

    // Runs one command in the session's transaction and hands back the executed query (rows of a query
    // are read from it, forward only). Throws CommandError with the database's message when the command
    // fails; the failed command then has undone only itself. kind is the command's sqlKindOf.
    QSqlQuery execute(const std::string& sendText, const SqlKind& kind);
    // Ends the command once its rows have been read. Throws CommandError, the command undone, when it
    // failed while its rows were read or the work before it could not be kept apart from it. A command
    // left without this is ended by the next call on the session.
    void finishCommand(QSqlQuery& query);
    // Commits, or rolls back, the session's work and goes on in a new transaction.
    void commit();
    void rollback();

    // The text with the session's password blanked out, for anything shown to the user.
    QString withoutPassword(QString text) const;
    std::string withoutPassword(std::string_view utf8) const;
    bool containsPassword(std::string_view utf8) const;

private:
    enum class TransactionRole { Work, Commit, Rollback, Savepoint };

    // The open connection and its driver's handles, looked up once per logon.
    struct OpenConnection {
        QSqlDatabase database;
        sqlite3* sqlite = nullptr;
        pg_conn* postgres = nullptr;
        std::shared_ptr<SqliteStatements> sqliteStatements;
    };
    // A PostgreSQL command whose results are still being read.
    struct PendingCommand {
        TransactionRole role = TransactionRole::Work;
        bool savepointSent = false;  // the savepoint bookkeeping went in the command's own round trip
    };

    // The database text as messages show it: without its passwords, blanks around it left out.
    QString shownDatabase() const;
    // The database's message, the password blanked out.
    CommandError commandError(const QString& message) const;
    static TransactionRole roleOf(const SqlKind& kind);
    static const QString& savepointAfter(TransactionRole role);
    OpenConnection& openConnection();
    QSqlQuery runDirect(const QString& text);
    QSqlQuery runOnSqlite(const std::string& text);
    QSqlQuery runInSavepoint(const std::string& text, TransactionRole role);
    void settleCommand();
    void keepCommand(const PendingCommand& command, QString failure);
    void prepareCommandSavepoint();
    void undoFailedCommand();
    void endTransaction(TransactionRole role);
    bool inTransaction() const;
    void openTransaction();
    void runInternal(const QString& statement);
    void releaseConnection();

    QString connectionName_;
    QString username_;
    QString password_;
    std::string passwordUtf8_;
    QString database_;
    DatabaseTarget connected_;  // what the open connection reaches; the database text may change meanwhile
    bool transactionOpen_ = false;
    std::optional<OpenConnection> open_;
    // PostgreSQL: the command savepoint is the newest one and marks the work of every command so far.
    bool commandSavepointHeld_ = false;
    std::optional<PendingCommand> pending_;
};

}  // namespace zeltorav::oracle
