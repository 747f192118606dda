/*
 * Translates FifoOpen into flags for open; O_NONBLOCK stays set on the returned descriptor.
 */
#include "common/FileOpening.h"

#include <fcntl.h>

namespace zeltorav {

int openToRead(const std::string& path, FifoOpen fifo)
{
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | (fifo == FifoOpen::DoNotWait ? O_NONBLOCK : 0));
}

}  // namespace zeltorav
