#pragma once

#include "common/RunLog.h"
#include "generator/GenerationJob.h"
#include "generator/RunProgress.h"

#include <functional>
#include <string>

namespace zeltorav {

// Shows a modal warning with a single OK button and returns once it is dismissed.
using Warn = std::function<void(const std::string& text, const std::string& caption)>;

// Writes the script of one job and appends the summary lines to the log.
// Throws std::runtime_error naming the path and the system's reason when a file operation fails.
void buildScript(const GenerationJob& job, RunLog& log, const Warn& warn, const ProgressReport& progress = {});

}  // namespace zeltorav
