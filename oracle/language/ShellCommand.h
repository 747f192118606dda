#pragma once

#include "oracle/language/ScriptSplitter.h"

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// The command of the database's own client that a line at the start of a command is, if it is one: a
// psql backslash command, on a line that starts with a backslash after blanks; an sqlite3 shell dot
// command, on a line that starts with a dot, and a line that starts with '#', which the shell skips. psql's \i,
// \include, \ir, \include_relative, \echo, \qecho, \set, \restrict, \unrestrict, \c and \connect and the shell's .read
// have kinds of their own; any other is ClientKind::Unsupported with its command word.
std::optional<ScriptCommand> shellCommandOf(std::string_view line, Dialect dialect, bool statementOpen);

// Whether commands of the kind are psql's or the sqlite3 shell's own, which psql's \restrict holds back.
bool isShellCommand(ScriptCommand::ClientKind kind);

}  // namespace zeltorav::oracle
