#pragma once

#include <string>

namespace zeltorav {

// The ordered list of lines a run reports; only ever appended to.
class RunLog {
public:
    virtual ~RunLog() = default;
    virtual void append(const std::string& line) = 0;
};

}  // namespace zeltorav
