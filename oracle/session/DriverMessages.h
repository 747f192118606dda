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

}  // namespace zeltorav::oracle
