#pragma once

#include "generator/EntryOrder.h"
#include "generator/JobDefaults.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::cli {

struct BatchOptions {
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    std::string dirPath{jobDefaults::dirPath};
    std::string filesMask{jobDefaults::filesMask};
    std::string outputPath{jobDefaults::outputPath};
    EntryOrder order = EntryOrder::Name;
    std::optional<std::string> beginFile;
    std::optional<std::string> onFileFile;
    std::optional<std::string> endFile;
    bool execute = false;              // run the script on the database after writing it
    bool quiet = false;                // log only errors, what the script shows, and the summary
    std::optional<std::string> logon;  // from --logon, else from a "UserId=" argument
    bool pipeline = true;              // false: --no-pipeline, PostgreSQL's commands one at a time
};

// A command line that cannot be understood; the message says which argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the argument belongs to the batch command line: --batch, --help, --version, one of its options,
// or a bare logon string (no option, holding '@'), which only the batch command line could use.
bool isBatchArgument(std::string_view argument);

// Blanks the passwords of every logon string among the arguments after the program name, where the process
// list shows them: after --logon, in "UserId=" and bare logon strings.
void blankLogonArguments(int argc, char** argv);

// Parses the arguments after the program name. Throws UsageError; its message shows a logon string only
// with its password as "***".
BatchOptions parseBatchOptions(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace zeltorav::cli
