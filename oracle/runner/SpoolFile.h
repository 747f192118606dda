#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// The file SPOOL copies the run's output to, a line at a time, each ended as text files end their lines
// on this system (LF; CR LF on Windows).
class SpoolFile {
public:
    enum class Mode { Create, Replace, Append };

    // Throws std::runtime_error naming the path and the system's reason; Create also when the file exists.
    SpoolFile(std::string path, Mode mode);

    const std::string& path() const { return path_; }
    void writeLine(std::string_view line);
    // Empty while every line has been written; else what failed, naming the path. Nothing is written after.
    const std::string& failure() const { return failure_; }
    // Writes what is buffered and closes the file; the failure, if any, as failure() says it.
    void close();

private:
    void fail(const char* what);

    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string failure_;
};

// SPOOL's file name as SQL*Plus completes it: ".lst" is added when the name has no extension.
std::string spoolPath(const std::string& name);

}  // namespace zeltorav::oracle
