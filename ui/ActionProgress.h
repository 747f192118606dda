#pragma once

#include <atomic>
#include <cstdint>

namespace zeltorav::ui {

// How far an action has got: told by the action's thread as it goes, read by the window's at each repaint.
struct ActionProgress {
    enum class Step { Starting, Listing, Writing, Running };

    std::atomic<Step> step = Step::Starting;
    std::atomic<std::int64_t> entriesListed = 0;
    std::atomic<std::int64_t> entriesWritten = 0;
    std::atomic<int> commandsRun = 0;
    std::atomic<int> commandsFailed = 0;
    // Of the script's own lines, not its includes.
    std::atomic<std::int64_t> scriptBytesRead = 0;
    std::atomic<std::int64_t> scriptBytes = 0;
};

}  // namespace zeltorav::ui
