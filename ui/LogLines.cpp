#include "ui/LogLines.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zeltorav::ui {

namespace {

// Large enough that the blocks' own bookkeeping does not count, small enough that a half-used last block
// does not either.
constexpr std::size_t blockBytes = std::size_t(1) << 20;

std::size_t characters(std::string_view utf8)
{
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

LogLines::LogLines() = default;
LogLines::~LogLines() = default;
LogLines::LogLines(LogLines&&) noexcept = default;
LogLines& LogLines::operator=(LogLines&&) noexcept = default;

void LogLines::spill(Block& block)
{
    if (fileFailed_ || block.size == 0)
        return;
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>();
        if (!file_->open()) {
            file_.reset();
            fileFailed_ = true;
            return;
        }
    }
    const qint64 offset = file_->size();
    if (!file_->seek(offset) || file_->write(block.bytes.get(), qint64(block.size)) != qint64(block.size)
        || !file_->flush()) {
        fileFailed_ = true;
        return;
    }
    if (const uchar* mapped = file_->map(offset, qint64(block.size))) {
        block.mapped = reinterpret_cast<const char*>(mapped);
        block.bytes.reset();
    } else {
        fileFailed_ = true;
    }
}

void LogLines::append(std::string_view line, Kind kind)
{
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < line.size()) {
        if (!blocks_.empty())
            spill(blocks_.back());
        // A line longer than a block gets a block of its own.
        const std::size_t capacity = std::max(blockBytes, line.size());
        if (blocks_.size() > UINT32_MAX)
            throw std::length_error("The run log is full.");
        blocks_.push_back(Block{.bytes = std::make_unique<char[]>(capacity), .capacity = capacity});
    }
    Block& block = blocks_.back();
    starts_.push_back(Start{std::uint32_t(blocks_.size() - 1), std::uint32_t(block.size)});
    if (!line.empty())
        std::memcpy(block.bytes.get() + block.size, line.data(), line.size());
    block.size += line.size();
    if (kind != Kind::Plain)
        errorLines_.push_back(starts_.size() - 1);
    if (kind == Kind::ErrorStart)
        errorStarts_.push_back(starts_.size() - 1);
    // Bytes bound the characters from above: only a line that may be the widest is counted.
    if (line.size() > widest_)
        widest_ = std::max(widest_, characters(line));
}

std::string_view LogLines::line(std::size_t index) const
{
    const Start start = starts_.at(index);
    const Block& block = blocks_[start.block];
    const bool nextInBlock = index + 1 < starts_.size() && starts_[index + 1].block == start.block;
    const std::size_t end = nextInBlock ? starts_[index + 1].offset : block.size;
    return {block.data() + start.offset, end - start.offset};
}

bool LogLines::isError(std::size_t index) const
{
    return std::binary_search(errorLines_.begin(), errorLines_.end(), index);
}

bool LogLines::anyErrorIn(std::size_t first, std::size_t last) const
{
    const auto found = std::lower_bound(errorLines_.begin(), errorLines_.end(), first);
    return found != errorLines_.end() && *found < last;
}

std::size_t LogLines::memoryBytes() const
{
    std::size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        if (block.bytes)
            bytes += block.capacity;
    return bytes + starts_.size() * sizeof(Start) + (errorLines_.size() + errorStarts_.size()) * sizeof(std::size_t);
}

}  // namespace zeltorav::ui
