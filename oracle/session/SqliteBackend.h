#pragma once

#include "oracle/session/BackendType.h"
#include "oracle/session/DatabaseBackend.h"

#include <memory>

struct sqlite3;

namespace zeltorav::oracle {

class SqliteStatements;

// An SQLite file through Qt's driver (QSQLITE), its commands run on the driver's own sqlite3 handle.
class SqliteBackend : public DatabaseBackend {
public:
    static constexpr Dialect dialect = Dialect::Sqlite;
    static void configure(QSqlDatabase& connection, const ConnectionRequest& request);

    // Throws std::runtime_error when the driver gives no handle of its connection.
    SqliteBackend(QSqlDatabase connection, const PasswordMask& mask, const QString& shownDatabase);
    // Ends the session's own statements, so that the connection can close, as Qt's driver does with its own.
    ~SqliteBackend() override;

    bool alive() override { return true; }
    QSqlQuery execute(const std::string& text, const SqlKind& kind) override;
    void cancel() noexcept override;
    // PRAGMA table_info (SqliteCatalogue.cpp).
    std::optional<std::vector<ColumnDescription>> describe(const QString& object) override;

protected:
    // SQLite may end a transaction by itself (a failed COMMIT does not, some errors do), so its own word
    // counts rather than what the session last did.
    bool inTransaction() const override;
    void openCommandTransaction(const SqlKind& kind) override;

private:
    QSqlQuery run(const std::string& text);

    sqlite3* handle_;
    std::shared_ptr<SqliteStatements> statements_;
};

}  // namespace zeltorav::oracle
