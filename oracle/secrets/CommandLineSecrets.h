#pragma once

namespace zeltorav::oracle {

// The process list shows the program's arguments to every local user. Once a logon string has been read
// from them, its passwords are written over with '*' where they stand, as database clients do.

// Blanks the passwords of a logon string "[user[/password]]@database" in place. Text that is not UTF-8 is
// blanked whole: where its password lies cannot be told.
void blankLogonPasswords(char* logonText);

// Blanks the logon string of every "UserId=" argument after the program name, the name in any letter case.
void blankUserIdPasswords(int argc, char** argv);

}  // namespace zeltorav::oracle
