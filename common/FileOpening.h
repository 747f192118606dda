#pragma once

#include <string>

namespace zeltorav {

// Opens a file to read through a descriptor (read, fstat, close), never inherited by a child process, and
// on Windows in binary with the UTF-8 path given as UTF-16. Without waiting, opening a FIFO does not wait for
// a writer. Negative when the open failed, errno telling why.
enum class FifoOpen { WaitForWriter, DoNotWait };
int openToRead(const std::string& path, FifoOpen fifo = FifoOpen::WaitForWriter);

}  // namespace zeltorav
