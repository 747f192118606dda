#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The SQL*Plus command a line starts with, by its first word in any letter case cut down to no less than
// SQL*Plus's shortest abbreviation, or by '!' or '$' (the host shortcuts). Words that are SQL of the
// dialect stay SQL: on PostgreSQL SHOW (but SHOW ERRORS), EXECUTE and COPY; a COPY but SQL*Plus's own COPY FROM / COPY
// TO. REM, PROMPT, SET, START and EXIT are clientCommandOf's.
std::optional<ScriptCommand> sqlPlusCommandOf(std::string_view line, Dialect dialect);

// Whether SQL*Plus may take a line that starts with the word (ASCII letters) for a command of its own, on
// any dialect and whatever follows the word: a command word or its abbreviation, REM, PROMPT, SET, START,
// EXIT or QUIT among them.
bool abbreviatesSqlPlusCommand(std::string_view word);

}  // namespace zeltorav::oracle
