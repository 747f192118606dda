#include "oracle/session/DriverMessages.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace zeltorav::oracle {
namespace {

struct Registration {
    const DriverMessageListener* owner;
    std::thread::id thread;
    DriverMessageListener::Listener listener;
};

// Listeners may end in any order (two sessions), so one handler serves them all, the newest of a thread
// first, and the handler that was there before comes back when the last one ends.
struct Registry {
    std::mutex mutex;
    std::vector<Registration> registrations;
    QtMessageHandler previous = nullptr;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void routeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Registry& all = registry();
    DriverMessageListener::Listener listener;
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard lock(all.mutex);
        const auto found = std::find_if(all.registrations.rbegin(), all.registrations.rend(),
                                        [](const Registration& r) { return r.thread == std::this_thread::get_id(); });
        if (found != all.registrations.rend())
            listener = found->listener;  // empty while paused
        previous = all.previous;
    }
    if (listener)
        listener(message);
    else if (previous)
        previous(type, context, message);
}

}  // namespace

DriverMessageListener::DriverMessageListener(Listener listener)
{
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    if (all.registrations.empty())
        all.previous = qInstallMessageHandler(routeMessage);
    all.registrations.push_back({this, std::this_thread::get_id(), std::move(listener)});
}

DriverMessageListener::~DriverMessageListener()
{
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    std::erase_if(all.registrations, [this](const Registration& r) { return r.owner == this; });
    if (all.registrations.empty())
        qInstallMessageHandler(all.previous);
}

// An empty listener lets the messages through to the handler that was there before.
DriverMessagePause::DriverMessagePause() : passThrough_(DriverMessageListener::Listener{}) {}

DriverMessagePause::~DriverMessagePause() = default;

}  // namespace zeltorav::oracle
