#pragma once

#include "common/RunLog.h"
#include "generator/GenerationJob.h"
#include "generator/RunProgress.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zeltorav {

// Shows a modal warning with a single OK button and returns once it is dismissed.
using Warn = std::function<void(const std::string& text, const std::string& caption)>;

// Writes the script of one job and appends the summary lines to the log; returns the entries left out.
// Throws std::runtime_error naming the path and the system's reason when a file operation fails.
std::int64_t buildScript(const GenerationJob& job, RunLog& log, const Warn& warn, const ProgressReport& progress = {});

}  // namespace zeltorav
