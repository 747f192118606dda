#include "ui/ActionThread.h"

#include "oracle/logon/OwnerThread.h"

#include <QEventLoop>

#include <atomic>
#include <exception>

namespace zeltorav::ui {

ActionThread::ActionThread() : context_(std::make_unique<QObject>())
{
    thread_.setObjectName(QStringLiteral("ActionThread"));
    context_->moveToThread(&thread_);
    thread_.start();
}

ActionThread::~ActionThread()
{
    thread_.quit();
    thread_.wait();
}

void ActionThread::run(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> ended = false;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        context_.get(),
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // Only the end of the work may end the wait: work refers to what the caller keeps until then.
    while (!ended)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

void ActionThread::call(const std::function<void()>& work)
{
    oracle::onThreadOf(*context_, work);
}

}  // namespace zeltorav::ui
