#pragma once

#include "oracle/language/StatementKind.h"
#include "oracle/session/Catalogue.h"
#include "oracle/session/CommandError.h"
#include "oracle/session/CommandOutcome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QSqlError;

namespace zeltorav::oracle {

class PasswordMask;

// What one kind of database does behind the session: its transaction model, how it runs a command and
// what its errors say. Work runs as on Oracle with AutoCommit off: nothing is committed until a command
// commits it, and a failed command undoes only itself. Lives from the logon to the logoff, on a
// connection that is open.
class DatabaseBackend {
public:
    // shownDatabase names the database in messages, without its secrets.
    DatabaseBackend(QSqlDatabase connection, const PasswordMask& mask, QString shownDatabase);
    virtual ~DatabaseBackend();
    DatabaseBackend(const DatabaseBackend&) = delete;
    DatabaseBackend& operator=(const DatabaseBackend&) = delete;

    // What to do when the driver is missing; a backend with advice of its own hides this one.
    static QString missingDriverAdvice() { return {}; }
    // What the error says: the database's text, else the driver's.
    static QString messageOf(const QSqlError& error);

    // Whether the connection is open, without looking it up by its name as QSqlDatabase::database does.
    bool isOpen() const { return connection_.isOpen(); }
    // Whether the server is still there; may ask it.
    virtual bool alive() = 0;
    // Runs one command (its line ends already LF) in the session's transaction and hands back the executed
    // query, forward only. Throws CommandError when the command fails; it has then undone only itself.
    virtual QSqlQuery execute(const std::string& text, const SqlKind& kind) = 0;
    // Runs the command as execute does, its placeholders bound to the values; output values are read back
    // once it has run.
    virtual QSqlQuery executeBound(const std::string& text, const SqlKind& kind, std::vector<BoundValue>& values);
    // Runs a COPY with input as the rows it reads from the client, handing each row it writes to the
    // client to rowOutput, and returns the count of rows copied, -1 when the database does not tell.
    // Where the database has no such copy, it runs as any other command.
    virtual long long copy(const std::string& text, const SqlKind& kind, const CopyInput& input,
                           const std::function<void(const QString&)>& rowOutput);
    // Ends the command once its rows have been read; throws CommandError, the command undone, when it
    // failed meanwhile.
    virtual void finishCommand(QSqlQuery& query);
    // Whether a command of that kind can be sent without waiting for the outcomes of those before it.
    virtual bool sendsAhead(const SqlKind&) const { return false; }
    // Whether such a command, sent and its outcome then waited for, costs fewer round trips than execute.
    virtual bool sentAloneSavesRoundTrips(const std::string&) const { return false; }
    // Sends such a command; its outcome is taken later, in the order sent, and is what running it alone
    // would have been. Throws CommandError, nothing sent, when the work before it cannot be kept apart.
    virtual void send(const std::string& text, const SqlKind& kind);
    // The outcome of the oldest command sent and not taken; with wait, waits for it while one is outstanding.
    virtual std::optional<CommandOutcome> takeOutcome(bool) { return std::nullopt; }
    // Forgets the commands whose outcomes have not been taken: those not sent yet never run, those sent
    // run to their end.
    virtual void dropUnsent() {}
    virtual void commit();
    virtual void rollback();
    // Called before the connection closes while it is alive; the session sends no rollback of its own,
    // so what becomes of open work is the database's decision unless the driver cannot leave it so.
    virtual void prepareLogOff() {}
    // Asks the database to give up the command it runs now, through the driver's native handle; that
    // command then fails. Safe from a signal handler and from another thread.
    virtual void cancel() noexcept {}
    // Whether the server now reads '...' with backslash escapes (PostgreSQL's standard_conforming_strings
    // off), so that the script is cut into commands as the server reads them.
    virtual bool backslashStrings() const { return false; }
    // The database text that reaches the database of that name on the same server, as the same user;
    // empty where a database text names no database of a server.
    virtual QString databaseNamed(const QString&, const QString&) const { return {}; }
    // The columns of the table or view the script names so, read from the database's catalogue; none when
    // there is no such object. Throws CommandError when the catalogue cannot be read.
    virtual std::optional<std::vector<ColumnDescription>> describe(const QString& object) = 0;
    // The errors of the last compilation of the stored object of that type ("PROCEDURE", "PACKAGE BODY",
    // ...) and name; none on databases that compile nothing that could fail and still be kept.
    virtual std::vector<CompileError> compileErrors(const QString&, const QString&) { return {}; }
    // Whether the database runs PL/SQL blocks (Oracle), which SQL*Plus's EXECUTE wraps its call in; elsewhere
    // BEGIN ... END; would be other statements, or a transaction's end.
    virtual bool runsPlSql() const { return false; }
    // Where the database has DBMS_OUTPUT (Oracle): turns it on with a buffer of that many bytes (none:
    // unlimited) or off. No effect elsewhere.
    virtual void setServerOutput(bool, std::optional<int>) {}
    // The lines the last commands wrote with DBMS_OUTPUT, once; empty where there is none.
    virtual std::vector<QString> takeServerOutput() { return {}; }
    // What the server reports besides results and errors (PostgreSQL's notices and warnings) goes to the
    // listener as the server wrote it, password and all.
    void onServerMessage(std::function<void(const QString&)> listener) { serverMessageListener_ = std::move(listener); }

protected:
    virtual bool inTransaction() const { return transactionOpen_; }
    // Opens the transaction a command of that kind runs in, before a bound command is prepared.
    virtual void openCommandTransaction(const SqlKind&) { openTransaction(); }
    // A forward-only query of the text with the values bound, or throws CommandError.
    QSqlQuery runBound(const QString& text, std::vector<BoundValue>& values);
    // Through the driver, which knows how its database opens and ends a transaction.
    void openTransaction();
    void endTransaction(TransactionRole role);
    // A forward-only query that runs the text as it is, or throws CommandError.
    QSqlQuery runDirect(const QString& text);
    QSqlQuery forwardOnlyQuery() const;
    // The database's message with the password blanked out.
    CommandError commandError(const QString& message) const;
    void reportServerMessage(const QString& message) const;
    QSqlDatabase connection_;

private:
    const PasswordMask& mask_;
    QString shownDatabase_;
    bool transactionOpen_ = false;
    std::function<void(const QString&)> serverMessageListener_;
};

}  // namespace zeltorav::oracle
