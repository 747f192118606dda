#pragma once

#include "common/RunLog.h"

#include <string>
#include <vector>

// A run log that keeps its lines for the test to look at.
class RecordingRunLog : public zeltorav::RunLog {
public:
    void append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};
