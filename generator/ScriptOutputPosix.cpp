#include "common/PathNames.h"
#include "common/SystemError.h"
#include "generator/ScriptOutput.h"
#include "generator/TemporaryScriptName.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltorav {

namespace {

// A path such as /dev/stdout leads, through its links, to a link of /proc/<pid>/fd that stands
// for an open descriptor: renaming a new file over the path would replace the link, not write
// to what the descriptor is open on.
bool leadsThroughDescriptorLink(std::string path)
{
    struct stat proc {};
    if (stat("/proc", &proc) != 0)
        return false;
    constexpr int maximumLinks = 40;
    for (int link = 0; link < maximumLinks; ++link) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return false;
        if (status.st_dev == proc.st_dev)
            return true;
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0)
            return false;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : directoryPart(path) + next;
    }
    return false;
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A file without a name can be linked into its folder only through its link in /proc.
bool canNameUnnamedFiles()
{
    struct stat status {};
    return stat("/proc/self/fd", &status) == 0 && S_ISDIR(status.st_mode);
}

constexpr std::string_view cannotCreate = "Cannot create the script file";

[[noreturn]] void throwWriteError(const std::string& outputPath, int errorNumber)
{
    throw std::runtime_error(systemErrorMessage("Cannot write the script file", outputPath, errorNumber));
}

}  // namespace

struct ScriptOutput::System {
    std::string temporaryPath;  // empty while the file has no name and when writing in place
    bool unnamed = false;
    bool ownsDescriptor = true;
    int descriptor = -1;

    ~System()
    {
        if (descriptor >= 0 && ownsDescriptor)
            close(descriptor);
        if (!temporaryPath.empty())
            unlink(temporaryPath.c_str());
    }

    void openInPlace(const std::string& outputPath, const InterruptedWait& interruptedWait)
    {
        // Opening a FIFO waits until a reader comes, and only a signal ends that wait.
        while ((descriptor = open(outputPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) < 0) {
            if (errno != EINTR)
                throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath, errno));
            if (interruptedWait)
                interruptedWait();
        }
    }

    void openBeside(const std::string& outputPath)
    {
        if (canNameUnnamedFiles()) {
            const std::string directory = directoryPart(outputPath);
            descriptor = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (descriptor >= 0) {
                unnamed = true;
                return;
            }
            // These say that the file system or the kernel has no unnamed files; the file then gets a name.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath, errno));
        }
        const std::string pattern = TemporaryScriptName(outputPath).mkstempPattern();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        descriptor = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor < 0)
            throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath, errno));
        temporaryPath = name.data();
        // mkstemp's 0600 would make the script private; a new file gets the usual permissions.
        fchmod(descriptor, 0666 & ~currentUmask());
    }

    // A link cannot replace a file: the script gets a temporary name of its own, which the rename then moves
    // over the output path, and which the destructor removes should anything fail before.
    void nameUnnamedFile(const std::string& outputPath)
    {
        const std::string descriptorLink = "/proc/self/fd/" + std::to_string(descriptor);
        const TemporaryScriptName names(outputPath);
        constexpr int attempts = 100;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::string path = names.randomPath();
            if (linkat(AT_FDCWD, descriptorLink.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryPath = std::move(path);
                return;
            }
            if (errno != EEXIST)
                throwWriteError(outputPath, errno);
        }
        throwWriteError(outputPath, EEXIST);
    }
};

ScriptOutput::ScriptOutput(std::string outputPath, ScriptDestination destination,
                           const InterruptedWait& interruptedWait)
    : outputPath_(std::move(outputPath)), system_(std::make_unique<System>())
{
    if (destination == ScriptDestination::StandardOutput) {
        system_->descriptor = STDOUT_FILENO;
        system_->ownsDescriptor = false;
        return;
    }
    if (outputPath_.empty())
        throw std::runtime_error(std::string(cannotCreate) + ": no output file path is given");
    struct stat status {};
    const bool exists = stat(outputPath_.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath_, EISDIR));
    if (exists && !replacesExistingFile(outputPath_))
        system_->openInPlace(outputPath_, interruptedWait);
    else
        system_->openBeside(outputPath_);
}

ScriptOutput::~ScriptOutput() = default;

void ScriptOutput::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t result = ::write(system_->descriptor, bytes.data(), bytes.size());
        if (result < 0) {
            if (errno == EINTR)
                continue;
            throwWriteError(outputPath_, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(result));
    }
}

void ScriptOutput::commit()
{
    if (system_->unnamed)
        system_->nameUnnamedFile(outputPath_);
    const int descriptor = system_->descriptor;
    system_->descriptor = -1;
    if (system_->ownsDescriptor && close(descriptor) != 0 && errno != EINTR)
        throwWriteError(outputPath_, errno);
    if (system_->temporaryPath.empty())
        return;
    if (std::rename(system_->temporaryPath.c_str(), outputPath_.c_str()) != 0)
        throwWriteError(outputPath_, errno);
    system_->temporaryPath.clear();
}

bool ScriptOutput::replacesExistingFile(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !leadsThroughDescriptorLink(path);
}

}  // namespace zeltorav
