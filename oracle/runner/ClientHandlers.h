#pragma once

#include "oracle/language/ClientCommands.h"

#include <span>
#include <string>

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

// The handler of the kind. Throws std::logic_error for a kind that a row of ClientCommands.h names and no
// handler takes.
const ClientHandler& clientHandlerOf(ClientKind kind);

}  // namespace zeltorav::oracle
