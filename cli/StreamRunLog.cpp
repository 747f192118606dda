#include "StreamRunLog.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zeltorav::cli {

void StreamRunLog::append(const std::string& line)
{
    const bool written = std::fwrite(line.data(), 1, line.size(), stream_) == line.size()
                         && std::fputc('\n', stream_) != EOF && std::fflush(stream_) == 0;
    // A log that cannot be delivered must not end in a successful exit status.
    if (!written)
        throw std::runtime_error(std::string("Cannot write the run log: ") + std::strerror(errno));
}

}  // namespace zeltorav::cli
