#include "generator/ScriptFileWriter.h"

#include "common/PathNames.h"
#include "common/SystemError.h"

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

}  // namespace

ScriptFileWriter::ScriptFileWriter(std::string outputPath) : outputPath_(std::move(outputPath))
{
    const std::string what = "Cannot create the script file";
    if (outputPath_.empty())
        throw std::runtime_error(what + ": no output file path is given");

    struct stat status {};
    const bool exists = stat(outputPath_.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw std::runtime_error(systemErrorMessage(what, outputPath_, EISDIR));
    if (exists && !replacesExistingFile(outputPath_)) {
        descriptor_ = open(outputPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor_ < 0)
            throw std::runtime_error(systemErrorMessage(what, outputPath_, errno));
    } else {
        // Shortened so that the longest name the file system allows still leaves room for the suffix.
        constexpr std::string_view suffix = ".XXXXXX";
        const std::string stem = fileNamePart(outputPath_).substr(0, NAME_MAX - 1 - suffix.size());
        std::string pattern = directoryPart(outputPath_) + "." + stem + std::string(suffix);
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        descriptor_ = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0)
            throw std::runtime_error(systemErrorMessage(what, outputPath_, errno));
        temporaryPath_ = name.data();
        // mkstemp's 0600 would make the script private; a new file gets the usual permissions.
        fchmod(descriptor_, 0666 & ~currentUmask());
    }
    buffer_.reserve(bufferCapacity);
}

ScriptFileWriter::~ScriptFileWriter()
{
    if (descriptor_ >= 0)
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
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0 && errno != EINTR)
        throwWriteError(errno);
    if (temporaryPath_.empty())
        return;
    if (std::rename(temporaryPath_.c_str(), outputPath_.c_str()) != 0)
        throwWriteError(errno);
    temporaryPath_.clear();
}

bool ScriptFileWriter::replacesExistingFile(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !leadsThroughDescriptorLink(path);
}

std::string ScriptFileWriter::fileNameBeingWritten() const
{
    return fileNamePart(temporaryPath_.empty() ? outputPath_ : temporaryPath_);
}

}  // namespace zeltorav
