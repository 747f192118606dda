#pragma once

#include <cstdint>
#include <functional>

namespace zeltorav {

// Called now and then during a run, so that a caller can show progress or keep a window live.
struct RunProgress {
    enum class Phase { Listing, Writing };
    Phase phase;
    std::int64_t entries;  // entries listed so far, or written so far
};
using ProgressReport = std::function<void(const RunProgress&)>;

}  // namespace zeltorav
