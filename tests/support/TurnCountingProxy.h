#pragma once

#include "tests/support/Descriptor.h"
#include "tests/support/LoopbackSocket.h"

#include <atomic>
#include <thread>

namespace zeltorav::testsupport {

// A proxy on a free port of 127.0.0.1 in front of a server on another, which counts the client's turns:
// each time the client sends after the server has answered (or first), which is a round trip the client
// waits for. One connection at a time, the next after the one before has closed.
class TurnCountingProxy {
public:
    explicit TurnCountingProxy(int serverPort);
    ~TurnCountingProxy();
    TurnCountingProxy(const TurnCountingProxy&) = delete;
    TurnCountingProxy& operator=(const TurnCountingProxy&) = delete;

    int port() const { return listening_.port(); }
    long turns() const { return turns_; }

private:
    void serve();
    void relay(int client, int server);

    int serverPort_;
    LoopbackSocket listening_;
    Descriptor stopRead_;
    Descriptor stopWrite_;
    std::atomic<long> turns_ = 0;
    std::thread thread_;
};

}  // namespace zeltorav::testsupport
