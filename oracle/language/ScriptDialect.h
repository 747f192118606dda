#pragma once

namespace zeltorav::oracle {

// Whose rules split a script into commands: SQL*Plus's (Oracle, ODBC), psql's (PostgreSQL) or the
// sqlite3 shell's (SQLite), so that each database's own scripts run unchanged.
enum class Dialect { SqlPlus, Psql, Sqlite };

}  // namespace zeltorav::oracle
