#pragma once

#include "generator/GenerationJob.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zeltorav {

// The file a script is written to, as each system allows: beside the output path and put in place
// only once complete, or in place for a device, a pipe or the standard output. ScriptOutputPosix.cpp
// and ScriptOutputWindows.cpp are its two ways.
class ScriptOutput {
public:
    // Called when a signal ends the wait for a FIFO's reader; it may throw to stop the run, else the
    // wait goes on.
    using InterruptedWait = std::function<void()>;

    ScriptOutput(std::string outputPath, ScriptDestination destination, const InterruptedWait& interruptedWait);
    ~ScriptOutput();
    ScriptOutput(const ScriptOutput&) = delete;
    ScriptOutput& operator=(const ScriptOutput&) = delete;

    void write(std::string_view bytes);
    // Closes and puts the script in place.
    void commit();

    // True when a file at path would be replaced by the new script, rather than written in place.
    static bool replacesExistingFile(const std::string& path);

private:
    struct System;
    std::string outputPath_;
    std::unique_ptr<System> system_;
};

}  // namespace zeltorav
