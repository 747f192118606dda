#pragma once

namespace zeltorav::testsupport {

// A port on 127.0.0.1 that takes connections and never answers: it listens but never accepts, so a
// client's connect goes through and its first request waits for ever.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace zeltorav::testsupport
