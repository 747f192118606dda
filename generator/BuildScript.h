#pragma once

#include "generator/GenerationJob.h"
#include "common/RunLog.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zeltorav {

// Shows a modal warning with a single OK button and returns once it is dismissed.
using Warn = std::function<void(const std::string& text, const std::string& caption)>;

// Called now and then during a run, so that a caller can show progress or keep a window live.
struct RunProgress {
    enum class Phase { Listing, Writing };
    Phase phase;
    std::int64_t entries;  // entries listed so far, or written so far
};
using ProgressReport = std::function<void(const RunProgress&)>;

// Writes the script of one job and appends the summary lines to the log.
// Throws std::runtime_error naming the path and the system's reason when a file operation fails.
void buildScript(const GenerationJob& job, RunLog& log, const Warn& warn,
                 const ProgressReport& progress = {});

}  // namespace zeltorav
