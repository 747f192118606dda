#pragma once

#include <atomic>
#include <thread>

namespace zeltorav::oracle {

// What another thread, or a signal handler, may use to cancel a command while the thread that runs it may
// take it away: taking it away waits until no such use is under way. Lock-free, so that a signal handler
// can use it whichever thread it interrupts.
template <class Target>
class CancelTarget {
public:
    void set(Target* target) noexcept { target_.store(target); }
    // Returns once nobody uses the target any more.
    void clear() noexcept
    {
        target_.store(nullptr);
        while (users_.load() != 0)
            std::this_thread::yield();
    }
    template <class Use>
    void use(const Use& use) noexcept
    {
        users_.fetch_add(1);
        if (Target* target = target_.load())
            use(target);
        users_.fetch_sub(1);
    }

private:
    static_assert(std::atomic<Target*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    std::atomic<Target*> target_ = nullptr;
    std::atomic<int> users_ = 0;
};

}  // namespace zeltorav::oracle
