#pragma once

#include <QString>

#include <functional>

namespace zeltorav::oracle {

// Qt's SQL drivers say what is no error (an ODBC driver's warnings, an attribute it could not set) through
// Qt's message handler, which writes to standard error, past the run log and its password mask. While a
// listener lives, every Qt message of the thread that made it goes to it instead; messages of other
// threads, and all once the last listener is gone, go where they went before.
class DriverMessageListener {
public:
    using Listener = std::function<void(const QString& message)>;

    explicit DriverMessageListener(Listener listener);
    ~DriverMessageListener();
    DriverMessageListener(const DriverMessageListener&) = delete;
    DriverMessageListener& operator=(const DriverMessageListener&) = delete;
};

// While in scope, what Qt says on this thread goes where it went before any listener: the session has handed
// control back for a moment (the run log takes a server's message, the window fills a wait) and what Qt says
// meanwhile is not the driver's.
class DriverMessagePause {
public:
    DriverMessagePause();
    ~DriverMessagePause();
    DriverMessagePause(const DriverMessagePause&) = delete;
    DriverMessagePause& operator=(const DriverMessagePause&) = delete;

private:
    DriverMessageListener passThrough_;
};

}  // namespace zeltorav::oracle
