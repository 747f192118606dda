#include "generator/ScriptFileWriter.h"

#include "common/PathNames.h"
#include "common/SystemError.h"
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

constexpr std::size_t bufferCapacity = 1 << 20;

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

}  // namespace

ScriptFileWriter::ScriptFileWriter(std::string outputPath, ScriptDestination destination,
                                   const InterruptedWait& interruptedWait)
    : outputPath_(std::move(outputPath))
{
    if (destination == ScriptDestination::StandardOutput) {
        descriptor_ = STDOUT_FILENO;
        ownsDescriptor_ = false;
    } else {
        if (outputPath_.empty())
            throw std::runtime_error(std::string(cannotCreate) + ": no output file path is given");
        struct stat status {};
        const bool exists = stat(outputPath_.c_str(), &status) == 0;
        if (exists && S_ISDIR(status.st_mode))
            throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath_, EISDIR));
        if (exists && !replacesExistingFile(outputPath_))
            openInPlace(interruptedWait);
        else
            openBeside();
    }
    buffer_.reserve(bufferCapacity);
}

void ScriptFileWriter::openInPlace(const InterruptedWait& interruptedWait)
{
    // Opening a FIFO waits until a reader comes, and only a signal ends that wait.
    while ((descriptor_ = open(outputPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath_, errno));
        if (interruptedWait)
            interruptedWait();
    }
}

void ScriptFileWriter::openBeside()
{
    if (canNameUnnamedFiles()) {
        const std::string directory = directoryPart(outputPath_);
        descriptor_ = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            unnamed_ = true;
            return;
        }
        // These say that the file system or the kernel has no unnamed files; the file then gets a name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath_, errno));
    }
    const std::string pattern = TemporaryScriptName(outputPath_).mkstempPattern();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0)
        throw std::runtime_error(systemErrorMessage(std::string(cannotCreate), outputPath_, errno));
    temporaryPath_ = name.data();
    // mkstemp's 0600 would make the script private; a new file gets the usual permissions.
    fchmod(descriptor_, 0666 & ~currentUmask());
}

ScriptFileWriter::~ScriptFileWriter()
{
    if (descriptor_ >= 0 && ownsDescriptor_)
        close(descriptor_);
    if (!temporaryPath_.empty())
        unlink(temporaryPath_.c_str());
}

void ScriptFileWriter::writeLine(std::string_view line)
{
    buffer_.append(line);
    buffer_.append("\r\n");
    if (buffer_.size() >= bufferCapacity)
        flush();
}

void ScriptFileWriter::write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() < bufferCapacity) {
        buffer_.append(bytes);
        return;
    }
    flush();
    writeAll(bytes);
}

void ScriptFileWriter::flush()
{
    writeAll(buffer_);
    buffer_.clear();
}

void ScriptFileWriter::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t result = ::write(descriptor_, bytes.data(), bytes.size());
        if (result < 0) {
            if (errno == EINTR)
                continue;
            throwWriteError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(result));
    }
}

void ScriptFileWriter::throwWriteError(int errorNumber) const
{
    throw std::runtime_error(systemErrorMessage("Cannot write the script file", outputPath_, errorNumber));
}

void ScriptFileWriter::commit()
{
    flush();
    if (unnamed_)
        nameUnnamedFile();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (ownsDescriptor_ && close(descriptor) != 0 && errno != EINTR)
        throwWriteError(errno);
    if (temporaryPath_.empty())
        return;
    if (std::rename(temporaryPath_.c_str(), outputPath_.c_str()) != 0)
        throwWriteError(errno);
    temporaryPath_.clear();
}

// A link cannot replace a file: the script gets a temporary name of its own, which the rename then moves
// over the output path, and which the destructor removes should anything fail before.
void ScriptFileWriter::nameUnnamedFile()
{
    const std::string descriptorLink = "/proc/self/fd/" + std::to_string(descriptor_);
    const TemporaryScriptName names(outputPath_);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string path = names.randomPath();
        if (linkat(AT_FDCWD, descriptorLink.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = std::move(path);
            return;
        }
        if (errno != EEXIST)
            throwWriteError(errno);
    }
    throwWriteError(EEXIST);
}

bool ScriptFileWriter::replacesExistingFile(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !leadsThroughDescriptorLink(path);
}

}  // namespace zeltorav
