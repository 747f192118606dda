#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::ui {

// The run log's lines as UTF-8 bytes, packed one after another into large blocks, with where each line
// starts and which lines belong to a failed command's report. A line costs its bytes and eight more; a
// growing log never copies what it holds, so its peak is what it holds.
class LogLines {
public:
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
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    std::vector<Block> blocks_;
    std::deque<Start> starts_;
    std::deque<std::size_t> errorLines_;
    std::deque<std::size_t> errorStarts_;
    std::size_t widest_ = 0;
};

}  // namespace zeltorav::ui
