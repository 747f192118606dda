#pragma once

#include "tests/support/LoopbackSocket.h"

namespace zeltorav::testsupport {

// A port on 127.0.0.1 that takes connections and never answers: it listens but never accepts, so a
// client's connect goes through and its first request waits for ever.
class SilentServer {
public:
    SilentServer();

    int port() const { return socket_.port(); }

private:
    LoopbackSocket socket_;
};

}  // namespace zeltorav::testsupport
