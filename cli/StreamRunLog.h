#pragma once

#include "RunLog.h"

#include <cstdio>

namespace zeltorav::cli {

// Each line goes out the moment it is appended, so a pipe reader sees the run as it happens.
class StreamRunLog : public RunLog {
public:
    explicit StreamRunLog(std::FILE* stream) : stream_(stream) {}
    void append(const std::string& line) override;

private:
    std::FILE* stream_;
};

}  // namespace zeltorav::cli
