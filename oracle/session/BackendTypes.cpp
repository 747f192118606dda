/*
 * Maps a DatabaseKind to one shared BackendType per backend class, so a caller can configure a
 * connection and create a backend without naming the class. Each record is built on first request
 * and stays valid until the program ends. badAddress gives the backends' configure functions a
 * single wording for an address they refuse.
 */
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/session/BackendType.h"
#include "oracle/session/OciBackend.h"
#include "oracle/session/OdbcBackend.h"
#include "oracle/session/PostgresBackend.h"
#include "oracle/session/SqliteBackend.h"

namespace zeltorav::oracle {
namespace {

template <class Backend>
const BackendType& typeOf()
{
    static const BackendType type{Backend::dialect, &Backend::configure,
                                  [](QSqlDatabase connection, const PasswordMask& mask,
                                     const QString& shownDatabase) -> std::unique_ptr<DatabaseBackend> {
                                      // The return type is spelled out because make_unique alone
                                      // would yield a pointer to the derived class.
                                      return std::make_unique<Backend>(std::move(connection), mask, shownDatabase);
                                  },
                                  Backend::missingDriverAdvice()};
    return type;
}

}  // namespace

const BackendType& backendTypeOf(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Odbc: return typeOf<OdbcBackend>();
    case DatabaseKind::PostgreSql: return typeOf<PostgresBackend>();
    case DatabaseKind::Sqlite: return typeOf<SqliteBackend>();
    case DatabaseKind::Oracle: break;
    }
    return typeOf<OciBackend>();
}

std::runtime_error badAddress(const QString& database, const DatabaseForm& form)
{
    // Both values go into one arg call, so a "%2" inside the database text is not replaced in
    // turn.
    return std::runtime_error(QStringLiteral("The database \"%1\" is not of the form %2.")
                                  .arg(withoutConnectionSecrets(database), form.form)
                                  .toStdString());
}

}  // namespace zeltorav::oracle
