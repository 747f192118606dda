#pragma once

#include "generator/GenerationJob.h"
#include "generator/ScriptOutput.h"

#include <string>
#include <string_view>

namespace zeltorav {

// Writes the script beside its final path and puts it in place only once complete, so that a
// failed run leaves an earlier file as it was. Where the file system allows, the file has no name
// until then, so that not even a killed run leaves it behind. A device or pipe at the path is
// written in place; the standard output is written through as it is open.
class ScriptFileWriter {
public:
    using InterruptedWait = ScriptOutput::InterruptedWait;

    ScriptFileWriter(std::string outputPath, ScriptDestination destination,
                     const InterruptedWait& interruptedWait = {});
    ScriptFileWriter(const ScriptFileWriter&) = delete;
    ScriptFileWriter& operator=(const ScriptFileWriter&) = delete;

    // Writes the line followed by CR LF.
    void writeLine(std::string_view line);
    void write(std::string_view bytes);
    // Flushes, closes and puts the script in place.
    void commit();

    // True when a file at path would be replaced by the new script, rather than written in place.
    static bool replacesExistingFile(const std::string& path);

private:
    void flush();

    ScriptOutput output_;
    std::string buffer_;
};

}  // namespace zeltorav
