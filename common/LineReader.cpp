/*
 * Reads a file in blocks of up to 65536 bytes and hands out its lines one by one. nextLine
 * searches buffer_ from position_ for a line break and calls readBlock when it finds none it can
 * settle. readBlock drops the bytes before position_, appends new ones and resets position_ to 0,
 * so an offset kept across it must be relative to position_. A read of zero bytes sets atEnd_,
 * after which no more reads are made.
 */
#include "common/LineReader.h"

#include "common/FileOpening.h"
#include "common/SystemError.h"

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>

namespace zeltorav {

namespace {

constexpr std::size_t blockSize = 65536;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// Without O_NONBLOCK, opening a FIFO would wait for a writer before the FIFO could be refused.
LineReader::LineReader(const std::string& path, const std::string& cannotOpen, const std::string& cannotRead)
    : path_(path), cannotRead_(cannotRead), file_(openToRead(path, FifoOpen::DoNotWait))
{
    if (file_.get() < 0)
        throw std::runtime_error(systemErrorMessage(cannotOpen, path_, errno));
    struct stat status {};
    if (fstat(file_.get(), &status) != 0)
        throw std::runtime_error(systemErrorMessage(cannotOpen, path_, errno));
    if (!S_ISREG(status.st_mode))
        throw std::runtime_error(cannotOpen + " " + path_ + ": it is not a regular file");
}

const std::string* LineReader::nextLine()
{
    if (!started_) {
        started_ = true;
        // One read may return fewer than three bytes, so this goes on until a whole mark fits or
        // the file ends.
        while (buffer_.size() < byteOrderMark.size() && readBlock()) {
        }
        dropByteOrderMark();
    }
    std::size_t scanned = 0;  // bytes after position_ known to hold no line break
    for (;;) {
        const std::size_t lineBreak = buffer_.find_first_of("\r\n", position_ + scanned);
        if (lineBreak != std::string::npos) {
            const bool crLf = buffer_.compare(lineBreak, 2, "\r\n") == 0;
            // A CR at the end of what is read may be the first half of CR LF.
            if (crLf || buffer_[lineBreak] == '\n' || lineBreak + 1 < buffer_.size() || atEnd_) {
                line_.assign(buffer_, position_, lineBreak - position_);
                position_ = lineBreak + (crLf ? 2 : 1);
                return &line_;
            }
        }
        // Relative to position_, so it survives readBlock. A CR ending the buffer is left out and
        // found again: "a\r" gives 1, and once "\nb" is appended, the CR LF at 1 is cut as one
        // break.
        scanned = (lineBreak == std::string::npos ? buffer_.size() : lineBreak) - position_;
        // At the end of the file with a CR pending, the loop runs once more and atEnd_ lets the CR
        // end its line.
        if (!readBlock() && lineBreak == std::string::npos) {
            if (position_ == buffer_.size())
                return nullptr;
            line_.assign(buffer_, position_);
            position_ = buffer_.size();
            return &line_;
        }
    }
}

bool LineReader::readBlock()
{
    if (atEnd_)
        return false;
    buffer_.erase(0, position_);
    position_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + blockSize);
    ssize_t count = 0;
    do
        count = read(file_.get(), buffer_.data() + kept, blockSize);
    while (count < 0 && errno == EINTR);
    const int error = errno;
    buffer_.resize(kept + static_cast<std::size_t>(count < 0 ? 0 : count));
    if (count < 0)
        throw std::runtime_error(systemErrorMessage(cannotRead_, path_, error));
    atEnd_ = count == 0;
    return !atEnd_;
}

void LineReader::dropByteOrderMark()
{
    if (std::string_view(buffer_).substr(position_).starts_with(byteOrderMark))
        position_ += byteOrderMark.size();
}

}  // namespace zeltorav
