#include "StreamRunLog.h"

namespace zeltorav::cli {

void StreamRunLog::append(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

}  // namespace zeltorav::cli
