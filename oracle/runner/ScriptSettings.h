#pragma once

namespace zeltorav::oracle {

// The runner's settings, by the names of the component's properties. OutputOptions [ooSQL, ooNonSQL,
// ooData, ooFeedback, ooError]: every command as written, query rows under their headings, a feedback line
// after each successful command and the error of each failed one are always written. Debug False and
// Cursor crDefault: the runner never prompts and never changes the mouse cursor itself.
struct ScriptSettings {
    // False: no commit after a command; the script's own COMMIT ends the transaction. True commits after
    // every successful command.
    bool AutoCommit = false;
    // False: a failed command is reported and the run goes on; True ends the run after it.
    bool ExitOnError = false;
};

}  // namespace zeltorav::oracle
