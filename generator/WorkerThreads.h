#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zeltorav {

// A few threads that run tasks in the order they were submitted. The process's signals are
// never delivered to them, so that the thread that made them sees Ctrl-C and the like.
// Declare it after everything its tasks use: its destructor waits for running tasks and
// drops those not yet started.
class WorkerThreads {
public:
    explicit WorkerThreads(std::size_t count = defaultCount());
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void submit(std::function<void()> task);
    // Returns once every submitted task has run; rethrows the first exception a task threw.
    void wait();

    static std::size_t defaultCount();

private:
    void work();
    void stopAndJoin();

    std::mutex mutex_;
    std::condition_variable taskAdded_;
    std::condition_variable allDone_;
    std::deque<std::function<void()>> tasks_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace zeltorav
