#include "oracle/session/PostgresBackend.h"

#include <QSqlError>

namespace zeltorav::oracle {

QSqlQuery PostgresBackend::executeBound(const std::string& text, const SqlKind& kind, std::vector<BoundValue>& values)
{
    startCommand(kind);
    try {
        QSqlQuery query = runBound(QString::fromUtf8(text), values);
        pending_ = PendingCommand{transactionRoleOf(kind)};
        return query;
    } catch (const CommandError&) {
        undoFailedCommand();
        throw;
    }
}

}  // namespace zeltorav::oracle
