#pragma once

#include "oracle/language/ScriptDialect.h"
#include "oracle/secrets/DatabaseText.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <stdexcept>

namespace zeltorav::oracle {

class DatabaseBackend;
class PasswordMask;

// What the session needs to reach one kind of database before it has a backend for it.
struct ConnectionRequest {
    const DatabaseForm& form;
    QString database;  // the whole database text
    QString address;   // the driver's part of it
    QString username;
    QString password;
    // Seconds a logon waits for a server that does not answer; 0 leaves it to the driver.
    int logonTimeout = 0;
};

struct BackendType {
    // Whose rules the scripts of this database follow.
    Dialect dialect;
    // Sets the connection up for the request. Throws std::runtime_error when the address is not of the
    // form the driver needs.
    void (*configure)(QSqlDatabase& connection, const ConnectionRequest& request);
    // The backend of a connection that has just opened. Throws std::runtime_error when the driver does not
    // give what the backend needs.
    std::unique_ptr<DatabaseBackend> (*open)(QSqlDatabase connection, const PasswordMask& mask,
                                             const QString& shownDatabase);
    // What to do when the driver is not installed; empty for the generic message.
    QString missingDriverAdvice;
};

const BackendType& backendTypeOf(DatabaseKind kind);

// The database text is not of its form; the message names the text without its secrets.
std::runtime_error badAddress(const QString& database, const DatabaseForm& form);

}  // namespace zeltorav::oracle
