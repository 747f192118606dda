#include "generator/WorkerThreads.h"

#include <algorithm>
#include <utility>

#include <pthread.h>
#include <signal.h>

namespace zeltorav {

WorkerThreads::WorkerThreads(std::size_t count)
{
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i)
            threads_.emplace_back([this] { work(); });
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        stopAndJoin();
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
