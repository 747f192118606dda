#pragma once

namespace zeltorav::cli {

// True when the arguments ask for the batch run, its help or the version rather than the window, or hold
// anything that only the batch run reads (which without --batch is a usage error).
bool isBatchInvocation(int argc, char** argv);

// Runs the batch command line and returns the exit status: 0 done, 1 the run failed, 2 bad command line.
// The arguments are whole: those the process list shows are blanked by blankLogonArguments beforehand.
int runBatch(int argc, char** argv);

}  // namespace zeltorav::cli
