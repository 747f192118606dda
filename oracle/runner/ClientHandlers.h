#pragma once

#include "oracle/language/ClientCommands.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

class ScriptRun;
struct ScriptCommand;

// What the runner does with a client command of a kind; each dialect family's in a file of its own.
struct ClientHandler {
    ClientKind kind;
    void (*run)(ScriptRun& run, const ScriptCommand& command, const std::string& path);
    // What comes before the command is echoed: CONNECT's passwords are blanked in its echo too.
    void (*beforeEcho)(ScriptRun& run, const ScriptCommand& command) = nullptr;
    bool echoed = true;  // false where the handler echoes what it runs, as the buffer's run does
};

std::span<const ClientHandler> sqlPlusHandlers();       // SqlPlusCommands.cpp
std::span<const ClientHandler> substitutionHandlers();  // SubstitutionCommands.cpp
std::span<const ClientHandler> psqlHandlers();          // PsqlCommands.cpp, the sqlite3 shell's among them

// Whether a backslash word is one of psql's commands that the runner carries out or refuses by name.
bool isPsqlCommandWord(std::string_view word);

// What psql's \set (value) or \unset (none) of a variable does to the run, for the special ones; false, with
// the failure reported, for a value the variable does not take.
bool applyPsqlVariable(ScriptRun& run, const ScriptCommand& command, const std::string& path, const std::string& name,
                       const std::optional<std::string>& value);

// The handler of the kind. Throws std::logic_error for a kind that a row of ClientCommands.h names and no
// handler takes.
const ClientHandler& clientHandlerOf(ClientKind kind);

}  // namespace zeltorav::oracle
