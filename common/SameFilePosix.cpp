/*
 * Compares device and inode numbers from stat, which follows symbolic links, so a link equals its
 * target.
 */
#include "common/SameFile.h"

#include <sys/stat.h>

namespace zeltorav {

bool sameFile(const std::string& left, const std::string& right)
{
    struct stat l {};
    struct stat r {};
    return stat(left.c_str(), &l) == 0 && stat(right.c_str(), &r) == 0 && l.st_dev == r.st_dev && l.st_ino == r.st_ino;
}

}  // namespace zeltorav
