#pragma once

#include "oracle/language/ScriptDialect.h"

#include <string>
#include <string_view>

namespace zeltorav::oracle {

enum class SqlVerb {
    Insert,
    Update,
    Delete,
    Merge,
    Select,
    Create,
    Alter,
    Drop,
    Truncate,
    Grant,
    Revoke,
    Rename,
    Comment,
    Commit,
    Rollback,
    Savepoint,
    Release,
    Begin,
    Copy,
    PlSqlBlock,
    Other
};

// What a statement does, as far as SQL*Plus's feedback line tells it.
struct SqlKind {
    SqlVerb verb = SqlVerb::Other;
    // The object words of CREATE, ALTER, DROP, TRUNCATE and RENAME in upper case: "TABLE", "PACKAGE BODY",
    // "MATERIALIZED VIEW". Empty for the other verbs.
    std::string object;
    // ROLLBACK TO [SAVEPOINT] name: undoes part of the transaction and leaves it open.
    bool toSavepoint = false;
    // Sent with no transaction opened for it (runsOutsideTransaction).
    bool outsideTransaction = false;

    bool operator==(const SqlKind&) const = default;
};

// The kind of the text sent for one command, after leading blanks, comments and opening parentheses. On
// PostgreSQL and SQLite BEGIN (and PostgreSQL's START TRANSACTION) opens a transaction, END commits and
// RELEASE [SAVEPOINT] lets a savepoint go; on Oracle BEGIN and DECLARE open a PL/SQL block. COPY is told
// on PostgreSQL.
SqlKind sqlKindOf(std::string_view sendText, Dialect dialect = Dialect::SqlPlus);

// What a statement does to the transaction it runs in: work within it, end it, or set or return to a
// savepoint inside it (SAVEPOINT, RELEASE, ROLLBACK TO).
enum class TransactionRole { Work, Commit, Rollback, Savepoint };
TransactionRole transactionRoleOf(const SqlKind& kind);

}  // namespace zeltorav::oracle
