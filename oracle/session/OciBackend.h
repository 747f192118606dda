#pragma once

#include "oracle/session/BackendType.h"
#include "oracle/session/DatabaseBackend.h"

namespace zeltorav::oracle {

// Oracle through Qt's own driver (QOCI). Oracle undoes a failed statement by itself and starts the next
// transaction after a COMMIT by itself, so commands run as they are.
class OciBackend : public DatabaseBackend {
public:
    static constexpr Dialect dialect = Dialect::SqlPlus;
    // The Oracle client's SQLNET.OUTBOUND_CONNECT_TIMEOUT (sqlnet.ora) or the descriptor's CONNECT_TIMEOUT
    // limits the logon: the driver has no option for it.
    static void configure(QSqlDatabase& connection, const ConnectionRequest& request);
    static QString missingDriverAdvice();

    using DatabaseBackend::DatabaseBackend;

    bool alive() override;
    QSqlQuery execute(const std::string& text, const SqlKind& kind) override;
    // ALL_TAB_COLUMNS, USER_ERRORS and DBMS_OUTPUT (OciCatalogue.cpp).
    std::optional<std::vector<ColumnDescription>> describe(const QString& object) override;
    std::vector<CompileError> compileErrors(const QString& type, const QString& name) override;
    bool runsPlSql() const override { return true; }
    void setServerOutput(bool on, std::optional<int> size) override;
    std::vector<QString> takeServerOutput() override;

private:
    bool serverOutput_ = false;
};

}  // namespace zeltorav::oracle
