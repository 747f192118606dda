#include "generator/WorkerThreads.h"

#include <algorithm>
#include <utility>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace zeltorav {

namespace {

// New threads start with their creator's signal mask: all blocked while they are made, so that signals go
// to the thread that waits for them. Windows sends no signals to threads; Ctrl-C comes on a thread of its own.
class SignalsBlockedForNewThreads {
public:
#ifndef _WIN32
    SignalsBlockedForNewThreads()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~SignalsBlockedForNewThreads()
    {
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t previous_;
#endif
};

}  // namespace

WorkerThreads::WorkerThreads(std::size_t count)
{
    try {
        [[maybe_unused]] const SignalsBlockedForNewThreads blocked;
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i)
            threads_.emplace_back([this] { work(); });
    } catch (...) {
        stopAndJoin();
        throw;
    }
}

WorkerThreads::~WorkerThreads()
{
    stopAndJoin();
}

void WorkerThreads::stopAndJoin()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    taskAdded_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
}

void WorkerThreads::submit(std::function<void()> task)
{
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    taskAdded_.notify_one();
}

void WorkerThreads::wait()
{
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

std::size_t WorkerThreads::defaultCount()
{
    // Beyond this the listing and the disk, not the threads, set the pace.
    constexpr unsigned mostUseful = 8;
    return std::clamp(std::thread::hardware_concurrency(), 1U, mostUseful);
}

void WorkerThreads::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        taskAdded_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_)
            return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;
        lock.lock();
        --running_;
        if (failure && !failure_)
            failure_ = failure;
        if (tasks_.empty() && running_ == 0)
            allDone_.notify_all();
    }
}

}  // namespace zeltorav
