#pragma once

#include "common/RunLog.h"

#include <string>
#include <vector>

// A run log that keeps its lines, and what kind of line each is, for the test to look at.
class RecordingRunLog : public zeltorav::RunLog {
public:
    void append(const std::string& line) override { appendOfKind(line, zeltorav::LineKind::Report); }
    void appendOfKind(const std::string& line, zeltorav::LineKind kind) override
    {
        lines.push_back(line);
        kinds.push_back(kind);
    }
    std::vector<std::string> lines;
    std::vector<zeltorav::LineKind> kinds;
};
