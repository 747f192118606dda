#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The SQL*Plus command that a whole line is, if it is one, by the rows of sqlPlusCommands
// (oracle/language/ClientCommands.h): its first word in any letter case, or '@', '@@', '!' or '$'. Forms that are
// SQL of the dialect (Oracle's SET TRANSACTION / ROLE / CONSTRAINTS, every SET on PostgreSQL, PostgreSQL's START
// TRANSACTION, SHOW and EXECUTE, a COPY but SQL*Plus's own COPY FROM / COPY TO) are not.
std::optional<ScriptCommand> clientCommandOf(std::string_view line, Dialect dialect);

// The sqlite3 shell's command that a line at the start of a command is, if it is one: a dot command, on a line
// that starts with a dot, and a line that starts with '#', which the shell skips. One that no row names is
// ClientKind::ShellNotSupported with its word. psql's backslash commands may stand anywhere on a line: the
// splitter reads them itself.
std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen);

}  // namespace zeltorav::oracle
