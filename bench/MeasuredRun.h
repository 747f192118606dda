#pragma once

#include <string>

namespace zeltorav::bench {

struct Usage {
    double wallSeconds = 0;
    double cpuSeconds = 0;      // user + system, of the shell and everything it waited for
    long peakRssKilobytes = 0;  // of the biggest single process among them
};

// Runs the command through /bin/sh -c, its standard input and output on /dev/null, its standard error the
// caller's, and waits for it. Throws std::runtime_error when it cannot be started or does not exit with 0.
Usage runMeasured(const std::string& shellCommand);

}  // namespace zeltorav::bench
