#pragma once

#include "oracle/runner/QueryPrinter.h"

#include <optional>
#include <string>
#include <vector>

namespace zeltorav::oracle {

// What psql's \pset, \a, \t, \x, \f and \H set. The printer has the null string, unaligned rows with their
// separator, tuples only and expanded records; the other options are taken and change nothing.
struct PsqlPrintOptions {
    bool unaligned = false;
    QString fieldSeparator = QStringLiteral("|");
    QString nullText;
    bool tuplesOnly = false;
    bool expanded = false;

    // The layout of a query's rows under these options; \gx asks for expanded records.
    QueryLayout applied(QueryLayout layout, bool expandedOnce) const;
};

// Carries out \pset's option and value (none toggles or shows); returns psql's message of a wrong one.
std::optional<std::string> applyPset(PsqlPrintOptions& options, const std::string& option,
                                     const std::optional<std::string>& value);

}  // namespace zeltorav::oracle
