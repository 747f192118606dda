#pragma once

#include "oracle/language/StatementKind.h"

#include <string>

namespace zeltorav::oracle {

// SQL*Plus's feedback line after a successful command: "Table created.", "3 rows updated.",
// "no rows selected", "Commit complete.", ... rowCount is the count of rows the command changed or a
// query returned; it is used only by INSERT, UPDATE, DELETE, MERGE and queries, and a negative count
// (the driver could not tell) gives "Statement processed." there too.
std::string feedbackText(const SqlKind& kind, long long rowCount);

// The line that ends a run's output.
std::string summaryText(int commandsRun, int commandsFailed);

}  // namespace zeltorav::oracle
