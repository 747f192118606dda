#pragma once

#include "oracle/session/BackendType.h"
#include "oracle/session/DatabaseBackend.h"
#include "oracle/session/PostgresPipeline.h"

#include <memory>
#include <optional>

struct pg_cancel;
struct pg_conn;

namespace zeltorav::oracle {

// A PostgreSQL server through Qt's driver (QPSQL), with libpq's connection for what Qt does not tell.
// PostgreSQL undoes nothing of a failed command by itself: the whole transaction fails with it. So the
// backend keeps a savepoint that marks the work of every command so far, renews it right after each
// command, and returns to it only after a failure. A transaction is begun before the first command that
// runs in one, as psql does with AUTOCOMMIT off.
class PostgresBackend : public DatabaseBackend {
public:
    static constexpr Dialect dialect = Dialect::Psql;
    // The logon gives up after libpq's connect_timeout (2 seconds at the least).
    static void configure(QSqlDatabase& connection, const ConnectionRequest& request);

    // Throws std::runtime_error when the driver gives no handle of its connection.
    PostgresBackend(QSqlDatabase connection, const PasswordMask& mask, const QString& shownDatabase);
    ~PostgresBackend() override;

    bool alive() override;
    QSqlQuery execute(const std::string& text, const SqlKind& kind) override;
    long long copy(const std::string& text, const SqlKind& kind, const CopyInput& input,
                   const std::function<void(const QString&)>& rowOutput) override;
    void finishCommand(QSqlQuery& query) override;
    // Work that neither ends the transaction nor moves within it, once libpq and the server have pipelines.
    bool sendsAhead(const SqlKind& kind) const override;
    // One statement goes with the command savepoint's move behind it in one round trip; execute needs two.
    // A text of several statements runs as psql runs it, which the extended protocol cannot.
    bool sentAloneSavesRoundTrips(const std::string& text) const override;
    void send(const std::string& text, const SqlKind& kind) override;
    std::optional<CommandOutcome> takeOutcome(bool wait) override;
    void dropUnsent() override;
    void commit() override;
    void rollback() override;
    void cancel() noexcept override;
    // libpq keeps the value the server reported last, after every SET too.
    bool backslashStrings() const override;
    QString databaseNamed(const QString& databaseText, const QString& name) const override;
    // pg_attribute, in a command of its own (PostgresCatalogue.cpp).
    std::optional<std::vector<ColumnDescription>> describe(const QString& object) override;
    // QPSQL's prepared statement, in the command's savepoint as execute's (PostgresBinding.cpp).
    QSqlQuery executeBound(const std::string& text, const SqlKind& kind, std::vector<BoundValue>& values) override;

protected:
    bool inTransaction() const override;

private:
    // A command whose results are still being read.
    struct PendingCommand {
        TransactionRole role = TransactionRole::Work;
    };

    void startCommand(const SqlKind& kind);
    void leavePipeline();
    void sendCopyData(const CopyInput& input);
    void receiveCopyData(const std::function<void(const QString&)>& rowOutput);
    void settleCommand();
    void keepCommand(const PendingCommand& command, QString failure);
    void prepareCommandSavepoint();
    void undoFailedCommand();
    void endWork(TransactionRole role);
    void runInternal(const QString& statement);
    void discardResults();
    static void forwardNotice(void* backend, const char* message);

    pg_conn* handle_;
    // Made beforehand: PQcancel may be called from a signal handler, PQgetCancel may not.
    std::unique_ptr<pg_cancel, void (*)(pg_cancel*)> canceller_;
    // The command savepoint is the newest one and marks the work of every command so far.
    bool commandSavepointHeld_ = false;
    std::optional<PendingCommand> pending_;
    // Empty where libpq or the server is older than pipelines.
    std::unique_ptr<PostgresPipeline> pipeline_;
};

}  // namespace zeltorav::oracle
