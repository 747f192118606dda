#include "ui/LogLineQueue.h"

namespace zeltorav::ui {

namespace {

// Taken at once past this, and the action waits past the limit: the window keeps up with a fast run in a
// few batches a second, and the lines in between cost little memory.
constexpr std::size_t wakeBytes = 512 * 1024;
constexpr std::size_t limitBytes = 4 * 1024 * 1024;

}  // namespace

bool LogLineQueue::push(std::string_view line, LineKind kind)
{
    std::unique_lock lock(guard_);
    taken_.wait(lock, [this] { return bytes_.size() < limitBytes; });
    bytes_.append(line);
    lines_.push_back({line.size(), kind});
    if (wakeAsked_ || bytes_.size() < wakeBytes)
        return false;
    wakeAsked_ = true;
    return true;
}

void LogLineQueue::takeAll(const std::function<void(std::string_view, LineKind)>& take)
{
    {
        const std::lock_guard lock(guard_);
        if (lines_.empty())
            return;
        takenBytes_.clear();
        takenLines_.clear();
        bytes_.swap(takenBytes_);
        lines_.swap(takenLines_);
        wakeAsked_ = false;
    }
    taken_.notify_all();
    std::size_t start = 0;
    for (const Line& line : takenLines_) {
        take(std::string_view(takenBytes_).substr(start, line.length), line.kind);
        start += line.length;
    }
}

}  // namespace zeltorav::ui
