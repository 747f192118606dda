#pragma once

#include "oracle/session/Catalogue.h"

#include <QString>

#include <string>
#include <vector>

namespace zeltorav::oracle {

// DESCRIBE's table of columns under the headings "Name", "Null?" and "Type", as SQL*Plus lays it out.
std::vector<QString> describeLines(const std::vector<ColumnDescription>& columns);

// SHOW ERRORS' lines for the object of that type and name: "No errors." when there are none.
std::vector<QString> compileErrorLines(const QString& type, const QString& name,
                                       const std::vector<CompileError>& errors);

// The type and name of the stored object a CREATE makes, when SHOW ERRORS can tell of it: a procedure,
// function, package, type, trigger or view; objectWords are sqlKindOf's. Empty name otherwise.
std::pair<std::string, std::string> storedObjectOf(const std::string& sendText, const std::string& objectWords);

}  // namespace zeltorav::oracle
