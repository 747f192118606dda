#pragma once

#include "oracle/language/ScriptDialect.h"
#include "oracle/language/StatementKind.h"
#include "oracle/secrets/PasswordMask.h"
#include "oracle/session/CancelTarget.h"
#include "oracle/session/Catalogue.h"
#include "oracle/session/CommandError.h"
#include "oracle/session/CommandOutcome.h"
#include "oracle/session/SessionSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeltorav::oracle {

class DatabaseBackend;
class DriverMessageListener;
struct BackendType;

// One database session over a Qt SQL connection. The database text picks the backend:
//   "odbc:<data source name or connection string>"   QODBC
//   a libpq URI "postgresql://..." or "postgres://...", or "postgresql:" + keyword/value string   QPSQL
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
    // Logs on again, as the same user, to the database of that name on the same server. Throws
    // std::runtime_error when the database cannot be reached so, or the logon fails; the session is then
    // logged off.
    void logOnToDatabase(const QString& name);
    // Logs on again as another user, or to another database, as a script's CONNECT does: the passwords
    // known so far stay blanked out of what is shown, the new ones are blanked too. Throws as LogOn does;
    // the session is then logged off.
    void logOnAgain(const QString& username, const QString& password, const QString& database);
    // Logs on again as that user to that database with the password of the logon before, as psql's \connect
    // does. Throws as LogOn does; the session is then logged off.
    void logOnAgainWithSamePassword(const QString& username, const QString& database);
    // Blanks these passwords out of what is shown from now on, beside the logon's.
    void addMaskedPasswords(const QStringList& passwords);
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
    // Runs the command as execute does, its placeholders bound to the values; output values are read back.
    QSqlQuery executeBound(const std::string& sendText, const SqlKind& kind, std::vector<BoundValue>& values);
    // Runs a COPY whose rows come from input and go to rowOutput, one line each, in the session's
    // transaction, and returns the count of rows copied, -1 when the database does not tell. Throws
    // CommandError as execute does.
    long long copy(const std::string& sendText, const SqlKind& kind, const CopyInput& input,
                   const std::function<void(const QString&)>& rowOutput);
    // Ends the command once its rows have been read. Throws CommandError, the command undone, when it
    // failed while its rows were read or the work before it could not be kept apart from it. A command
    // left without this is ended by the next call on the session.
    void finishCommand(QSqlQuery& query);
    // Whether the command goes by send and takeOutcome (PostgreSQL's pipeline): work that neither ends the
    // transaction nor moves within it. With Pipelining on it goes ahead of the outcomes of those before it;
    // with it off only where that saves round trips, its outcome then taken before the next is sent.
    bool sendsAhead(const SqlKind& kind, const std::string& sendText) const;
    // Sends such a command without waiting; its outcome, taken by takeOutcome in the order sent, is what
    // execute would have made of it, the server's messages while it ran included. Throws CommandError,
    // nothing sent, as execute does when the work before it cannot be kept apart from it.
    void send(const std::string& sendText, const SqlKind& kind);
    // The outcome of the oldest command sent and not taken; with wait, waits for it while one is
    // outstanding. Empty when none is ready.
    std::optional<CommandOutcome> takeOutcome(bool wait);
    // Forgets the commands sent whose outcomes have not been taken: those the database has not begun never
    // run, the others run to their end in the session's transaction.
    void dropUnsent();
    // Asks the database to give up the command under way, which then fails as any failed command does.
    // No effect when not logged on. Safe from a signal handler and from another thread while logged on.
    void cancel() noexcept;
    // Commits, or rolls back, the session's work and goes on in a new transaction.
    void commit();
    void rollback();

    // The database's catalogue, as DatabaseBackend's describe and compileErrors read it. Throw CommandError
    // when the catalogue cannot be read.
    std::optional<std::vector<ColumnDescription>> describe(const QString& object);
    std::vector<CompileError> compileErrors(const QString& type, const QString& name);
    // Whether the database runs PL/SQL blocks; false when not logged on.
    bool runsPlSql() const;
    // DBMS_OUTPUT where the database has it, as DatabaseBackend's setServerOutput and takeServerOutput.
    void setServerOutput(bool on, std::optional<int> size);
    std::vector<QString> takeServerOutput();

    // Whether the database now reads '...' with backslash escapes; false when not logged on.
    bool backslashStrings() const;

    // Blanks the session's password out of anything shown to the user.
    const PasswordMask& passwordMask() const;

signals:
    // The session starts or stops waiting for the database (a logon, a command).
    void busyChanged(bool busy);
    // What the server or the driver reports besides results and errors, from the logon to the logoff:
    // PostgreSQL's notices and warnings, the drivers' warnings. Unmasked: whoever shows it masks it.
    void serverMessage(const QString& message);

private:
    class BusyScope;

    // The database text as messages show it: without its passwords, blanks around it left out.
    QString shownDatabase() const;
    DatabaseBackend& backend();
    // What Qt says while the listeners of serverMessage take the message is theirs, not the driver's.
    void tellServerMessage(const QString& message);
    void releaseConnection();

    QString connectionName_;
    QString username_;
    QString password_;
    QString database_;
    PasswordMask mask_;
    // What the open connection reaches; the database text may change meanwhile.
    const BackendType* connectedType_ = nullptr;
    std::unique_ptr<DatabaseBackend> backend_;
    // The open backend, for cancel from another thread while this one logs on or off.
    CancelTarget<DatabaseBackend> cancelTarget_;
};

}  // namespace zeltorav::oracle
