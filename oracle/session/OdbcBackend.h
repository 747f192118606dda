#pragma once

#include "oracle/session/BackendType.h"
#include "oracle/session/DatabaseBackend.h"

namespace zeltorav::oracle {

// A data source of an ODBC driver (QODBC), in manual-commit mode.
class OdbcBackend : public DatabaseBackend {
public:
    static constexpr Dialect dialect = Dialect::SqlPlus;
    // The logon gives up after SQL_ATTR_LOGIN_TIMEOUT.
    static void configure(QSqlDatabase& connection, const ConnectionRequest& request);

    OdbcBackend(QSqlDatabase connection, const PasswordMask& mask, QString shownDatabase);

    bool alive() override;
    QSqlQuery execute(const std::string& text, const SqlKind& kind) override;
    // Through the connection, as the statement under way is the driver's own (ODBC 3.8's SQLCancelHandle);
    // a driver without it (psqlODBC) lets the command run on.
    void cancel() noexcept override;
    // ODBC drivers refuse to disconnect in the middle of a transaction, and the connection would leak.
    void prepareLogOff() override;
    // The driver's SQLColumns (OdbcCatalogue.cpp).
    std::optional<std::vector<ColumnDescription>> describe(const QString& object) override;
    // Only where the data source is an Oracle database, as the driver names its database.
    bool runsPlSql() const override;

private:
    // The connection's SQLHDBC, taken beforehand: a signal handler cannot ask Qt for it.
    void* connectionHandle_;
};

}  // namespace zeltorav::oracle
