#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTemporaryFile;

namespace zeltorav::ui {

// The run log's lines as UTF-8 bytes, packed one after another into large blocks, with where each line
// starts and which lines belong to a failed command's report. A growing log never copies what it holds.
// Each full block goes to a private temporary file, deleted with the log, and is read back through a
// mapping of it, so the process holds the last block and what is in view: a run of a million commands
// logs a hundred megabytes that the batch run writes out and the window would otherwise keep in memory.
// A line costs eight bytes of memory for where it starts.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(LogLines&&) noexcept;
    LogLines& operator=(LogLines&&) noexcept;

    enum class Kind { Plain, ErrorStart, ErrorDetail };

    void append(std::string_view line, Kind kind = Kind::Plain);

    std::size_t count() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view line(std::size_t index) const;
    bool isError(std::size_t index) const;
    // The lines of failed commands' reports, and the first line of each report, in order.
    const std::deque<std::size_t>& errorLines() const { return errorLines_; }
    const std::deque<std::size_t>& errorStarts() const { return errorStarts_; }
    // Whether any line from first up to, not including, last is an error line.
    bool anyErrorIn(std::size_t first, std::size_t last) const;
    // The characters of the longest line.
    std::size_t widest() const { return widest_; }
    // The bytes the store holds, for the lines and the bookkeeping.
    std::size_t memoryBytes() const;

private:
    struct Start {
        std::uint32_t block;
        std::uint32_t offset;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        // Where the block is read once it has gone to the file; null while it is in memory.
        const char* mapped = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;

        const char* data() const { return mapped ? mapped : bytes.get(); }
    };

    // Moves the full block to the file where one can be had; where not, it stays in memory.
    void spill(Block& block);

    std::unique_ptr<QTemporaryFile> file_;
    bool fileFailed_ = false;
    std::vector<Block> blocks_;
    std::deque<Start> starts_;
    std::deque<std::size_t> errorLines_;
    std::deque<std::size_t> errorStarts_;
    std::size_t widest_ = 0;
};

}  // namespace zeltorav::ui
