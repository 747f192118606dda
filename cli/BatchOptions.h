#pragma once

#include "generator/JobDefaults.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zeltorav::cli {

struct BatchOptions {
    enum class Request { Run, Help, Version };
    Request request = Request::Run;
    std::string dirPath{jobDefaults::dirPath};
    std::string filesMask{jobDefaults::filesMask};
    std::string outputPath{jobDefaults::outputPath};
    std::optional<std::string> beginFile;
    std::optional<std::string> onFileFile;
    std::optional<std::string> endFile;
    bool execute = false;              // run the script on the database after writing it
    std::optional<std::string> logon;  // from --logon, else from a "UserId=" argument
    // Where each logon string stands among the arguments: the argument's index and the text's offset in it.
    std::vector<std::pair<std::size_t, std::size_t>> logonTexts;
};

// A command line that cannot be understood; the message says which argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws UsageError.
BatchOptions parseBatchOptions(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace zeltorav::cli
