#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The client command that a whole line is, if it is one: REM[ARK], PRO[MPT], SET, @file, @@file,
// STA[RT], EXIT, QUIT, the first word in any letter case, and SQL*Plus's other commands (sqlPlusCommandOf). Forms that
// are SQL of the dialect (Oracle's SET TRANSACTION / ROLE / CONSTRAINTS, every SET on PostgreSQL, PostgreSQL's START
// TRANSACTION) are not.
std::optional<ScriptCommand> clientCommandOf(std::string_view line, Dialect dialect);

}  // namespace zeltorav::oracle
