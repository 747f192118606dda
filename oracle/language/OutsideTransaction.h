#pragma once

#include "oracle/language/ScriptDialect.h"

#include <string_view>

namespace zeltorav::oracle {

// Whether a command is sent with no transaction opened for it: the commands that control transactions
// themselves and those the database refuses, or does nothing with, inside one. On PostgreSQL these are
// the commands psql sends without a BEGIN when AUTOCOMMIT is off; on SQLite VACUUM, ATTACH, DETACH and
// the PRAGMAs that a transaction ignores or refuses.
bool runsOutsideTransaction(std::string_view sendText, Dialect dialect);

}  // namespace zeltorav::oracle
