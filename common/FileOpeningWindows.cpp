#include "common/FileOpening.h"
#include "common/WindowsText.h"

#include <fcntl.h>
#include <io.h>

namespace zeltorav {

// Windows has no FIFO to wait on.
int openToRead(const std::string& path, FifoOpen)
{
    return _wopen(widePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

}  // namespace zeltorav
