#pragma once

#include <QThread>

#include <functional>
#include <memory>

namespace zeltorav::ui {

// The thread the window's actions run in, so that the window stays live and takes Stop meanwhile: the
// script's writing and its database run, and the database components with their Qt SQL connection, which
// only the thread that opened it may use. It lives as long as the window: the connection outlives a run.
class ActionThread {
public:
    ActionThread();
    ~ActionThread();
    ActionThread(const ActionThread&) = delete;
    ActionThread& operator=(const ActionThread&) = delete;

    // Runs work there while the caller's thread goes on taking events; returns once work has ended,
    // throwing what it threw.
    void run(const std::function<void()>& work);
    // Runs work there and waits for it taking no events: for what takes no time and asks nobody (making and
    // deleting what lives there), between actions.
    void call(const std::function<void()>& work);

private:
    QThread thread_;
    // Lives in thread_: the work is handed to it.
    std::unique_ptr<QObject> context_;
};

}  // namespace zeltorav::ui
