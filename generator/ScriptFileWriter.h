#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// Writes the script beside its final path and puts it in place only once complete, so that a
// failed run leaves an earlier file as it was. A device or pipe at the path is written in place.
class ScriptFileWriter {
public:
    explicit ScriptFileWriter(std::string outputPath);
    ~ScriptFileWriter();
    ScriptFileWriter(const ScriptFileWriter&) = delete;
    ScriptFileWriter& operator=(const ScriptFileWriter&) = delete;

    // Writes the line followed by CR LF.
    void writeLine(std::string_view line);
    void write(std::string_view bytes);
    // Flushes, closes and renames over the output path.
    void commit();

    // File name (no directory) of the file being written, which must not be listed as an entry.
    std::string fileNameBeingWritten() const;

    // True when a file at path would be replaced by the new script, rather than written in place.
    static bool replacesExistingFile(const std::string& path);

private:
    void flush();
    void writeAll(std::string_view bytes);
    void throwWriteError(int errorNumber) const;

    std::string outputPath_;
    std::string temporaryPath_;  // empty when writing in place
    int descriptor_ = -1;
    std::string buffer_;
};

}  // namespace zeltorav
