#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace zeltorav::oracle {

// How a command sent ahead of the answers of those before it went, taken in the order sent.
struct CommandOutcome {
    // The database's message when it failed, never empty then; the command has then undone only itself.
    QString failure;
    // The rows it changed, -1 when the database does not tell.
    long long rowCount = -1;
    // What the server reported while the command ran (notices, warnings), in order.
    std::vector<QString> serverMessages;

    bool failed() const { return !failure.isEmpty(); }
};

// Hands a COPY the next piece of the data it reads from the client; false once there are no more, so that
// the data can be read from the script while they are sent.
using CopyInput = std::function<bool(std::string& piece)>;

}  // namespace zeltorav::oracle
