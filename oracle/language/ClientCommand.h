#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The client command that a whole line is, if it is one: REM[ARK], PRO[MPT], SET, @file, @@file,
// STA[RT], EXIT, QUIT, WHENEVER, SPO[OL], CONN[ECT], DISC[ONNECT], EXEC[UTE], SHO[W], DESC[RIBE],
// VAR[IABLE], PRI[NT], the first word in any letter case. Forms that are SQL of the dialect (Oracle's
// SET TRANSACTION / ROLE / CONSTRAINTS, every SET on PostgreSQL, PostgreSQL's START
// TRANSACTION, EXECUTE and SHOW but SHOW ERRORS) are not.
std::optional<ScriptCommand> clientCommandOf(std::string_view line, Dialect dialect);

}  // namespace zeltorav::oracle
