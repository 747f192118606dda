#include "oracle/logon/OwnerThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>

namespace zeltorav::oracle {

void onThreadOf(QObject& owner, const std::function<void()>& work)
{
    if (owner.thread() == QThread::currentThread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &owner,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace zeltorav::oracle
