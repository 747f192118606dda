/*
 * Creates folders and files with owner-only permissions, working from the topmost missing folder
 * down to the file. Results are reported as a bool, with no exception thrown here for a failed
 * system call.
 */
#include "oracle/secrets/PrivateFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltorav::oracle {

namespace {

constexpr mode_t privateFolderMode = S_IRWXU;
constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;

}  // namespace

bool createPrivateFolder(const std::filesystem::path& folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const std::filesystem::path parent = folder.parent_path();
    // The recursion ends at a folder that exists, at an empty parent (a relative name) or at the
    // root, which is its own parent.
    if (!parent.empty() && parent != folder && !createPrivateFolder(parent))
        return false;
    if (mkdir(folder.c_str(), privateFolderMode) != 0)
        return errno == EEXIST;
    // The mode given to mkdir is cut by the umask; chmod sets it exactly.
    return chmod(folder.c_str(), privateFolderMode) == 0;
}

bool preparePrivateFile(const std::filesystem::path& file)
{
    if (!createPrivateFolder(file.parent_path()))
        return false;
    // O_EXCL makes the open fail on an existing file, so only a newly made one takes this branch.
    const int created = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateFileMode);
    if (created >= 0) {
        const bool done = fchmod(created, privateFileMode) == 0;
        close(created);
        return done;
    }
    struct stat status {};
    if (errno != EEXIST || stat(file.c_str(), &status) != 0)
        return false;
    // Only group and other bits trigger the change: 0640 becomes 0600, while 0400 stays as it is.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 || chmod(file.c_str(), privateFileMode) == 0;
}

}  // namespace zeltorav::oracle
