/*
 * Loads a whole file into a string and prepares text for use line by line. readFileBytes returns
 * the bytes unchanged, so a caller that wants no byte-order mark passes them through
 * withoutByteOrderMark before splitLines. withoutByteOrderMark returns a view into the caller's
 * bytes, which must outlive it, while splitLines copies each line out.
 */
#include "common/TextFile.h"

#include "common/FileDescriptor.h"
#include "common/FileOpening.h"
#include "common/SystemError.h"

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>

namespace zeltorav {

std::string readFileBytes(const std::string& path, const std::string& cannotOpen, const std::string& cannotRead)
{
    const FileDescriptor file(openToRead(path));
    if (file.get() < 0)
        throw std::runtime_error(systemErrorMessage(cannotOpen, path, errno));
    std::string bytes;
    // Sized up front: a file of a million lines would otherwise be copied while it grows.
    struct stat status {};
    // The size is only a hint: if fstat fails or the file is not a regular one, the loop still
    // reads until read returns 0.
    if (fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::runtime_error(systemErrorMessage(cannotRead, path, errno));
        if (count == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    return text;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Most lines end in LF or CR LF: the next LF bounds the search for a lone CR.
        std::size_t end = text.find('\n');
        const std::string_view upToLineFeed = text.substr(0, end);
        const std::size_t carriageReturn = upToLineFeed.find('\r');
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // A CR before the LF ends the line first: "a\rb\n" gives "a" with next at 2, then "b". In
        // "a\r\n" the CR at 1 is followed by LF, so next is 3.
        if (carriageReturn != std::string_view::npos) {
            end = carriageReturn;
            next = carriageReturn + (text.substr(carriageReturn, 2) == "\r\n" ? 2 : 1);
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(next);
    }
    return lines;
}

}  // namespace zeltorav
