#pragma once

#include "oracle/session/BackendType.h"
#include "oracle/session/CancelTarget.h"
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
    // SQLCancel on the statement under way, which every driver honours (psqlODBC does not cancel through
    // the connection, ODBC 3.8's SQLCancelHandle).
    void cancel() noexcept override;
    // ODBC drivers refuse to disconnect in the middle of a transaction, and the connection would leak.
    void prepareLogOff() override;
    // The driver's SQLColumns (OdbcCatalogue.cpp).
    std::optional<std::vector<ColumnDescription>> describe(const QString& object) override;
    // Only where the data source is an Oracle database, as the driver names its database.
    bool runsPlSql() const override;

private:
    QSqlQuery runCancellable(const QString& text);

    // The connection's SQLHDBC, for the catalogue's own statements.
    void* connectionHandle_;
    // The SQLHSTMT of the command under way, taken before it runs: a signal handler cannot ask Qt for it.
    CancelTarget<void> running_;
};

}  // namespace zeltorav::oracle
