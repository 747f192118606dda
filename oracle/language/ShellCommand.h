#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The sqlite3 shell's command that a line at the start of a command is, if it is one: a dot command, on a
// line that starts with a dot, and a line that starts with '#', which the shell skips. .read has a kind of its
// own; any other is ClientKind::Unsupported with its command word. psql's backslash commands may stand
// anywhere on a line: the splitter reads them itself (PsqlLine.h).
std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen);

// Whether commands of the kind are psql's or the sqlite3 shell's own, which psql's \restrict holds back.
bool isShellCommand(ScriptCommand::ClientKind kind);

}  // namespace zeltorav::oracle
