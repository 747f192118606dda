#pragma once

#include "common/RunLog.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::ui {

// The lines an action's thread hands to the window's thread, in order, packed one after another. Bounded:
// the action waits while the window has not taken what it queued before.
class LogLineQueue {
public:
    // True when the queue has grown enough that it should be taken now rather than at the next repaint;
    // said once until it is taken.
    bool push(std::string_view line, LineKind kind);
    // Hands every queued line to take, in order, and makes room for more.
    void takeAll(const std::function<void(std::string_view, LineKind)>& take);

private:
    struct Line {
        std::size_t length;
        LineKind kind;
    };

    std::mutex guard_;
    std::condition_variable taken_;
    std::string bytes_;
    std::vector<Line> lines_;
    bool wakeAsked_ = false;
    // Spare buffers, swapped in as the queue is taken, so that a long run allocates them once.
    std::string takenBytes_;
    std::vector<Line> takenLines_;
};

}  // namespace zeltorav::ui
