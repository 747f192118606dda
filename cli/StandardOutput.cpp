#include "cli/StandardOutput.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zeltorav::cli {

// stat, not open: opening would wait at a FIFO and could truncate the file.
bool namesStandardOutput(const std::string& outputPath)
{
    if (outputPath == "-")
        return true;
    struct stat output {};
    struct stat path {};
    return fstat(STDOUT_FILENO, &output) == 0 && stat(outputPath.c_str(), &path) == 0 && output.st_dev == path.st_dev
           && output.st_ino == path.st_ino;
}

}  // namespace zeltorav::cli
