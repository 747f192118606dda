#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as UTF-8 text with a trailing '/', the way the window's directory field expects it.
    std::string dir() const;

    // Paths relative to the folder, in UTF-8.
    void writeFile(const std::string& relativePath, std::string_view bytes = {}) const;
    std::string readFile(const std::string& relativePath) const;
    // An empty file in a folder that must exist: one open and close, for folders of many thousand entries.
    void createEmptyFile(const std::string& relativePath) const;

private:
    std::filesystem::path path_;
};
