/*
 * Writes the lines handed to it into a file opened by the constructor and keeps a failure as text
 * for the caller to read. Opening throws; a failed write or close later does not, but drops the
 * file, and lines after that are ignored. Lines may wait in the C library's buffer, so a full disk
 * can show up as late as close().
 */
#include "oracle/runner/SpoolFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zeltorav::oracle {
namespace {

#ifdef _WIN32
constexpr std::string_view lineEnd = "\r\n";
#else
constexpr std::string_view lineEnd = "\n";
#endif

// Binary mode keeps Windows from turning the written CR LF into CR CR LF. The x for Create makes
// fopen fail with EEXIST when the file is there.
const char* openMode(SpoolFile::Mode mode)
{
    switch (mode) {
    case SpoolFile::Mode::Create: return "wbx";
    case SpoolFile::Mode::Append: return "ab";
    case SpoolFile::Mode::Replace: break;
    }
    return "wb";
}

}  // namespace

SpoolFile::SpoolFile(std::string path, Mode mode)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), openMode(mode)), &std::fclose)
{
    if (!file_) {
        const int reason = errno;
        if (mode == Mode::Create && reason == EEXIST)
            throw std::runtime_error(
                "Cannot spool to " + path_
                + ": the file exists already; SPOOL ... REPLACE or APPEND writes over or after it.");
        throw std::runtime_error("Cannot open the spool file " + path_ + ": " + std::strerror(reason));
    }
}

void SpoolFile::writeLine(std::string_view line)
{
    if (!file_)
        return;
    if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size()
        || std::fwrite(lineEnd.data(), 1, lineEnd.size(), file_.get()) != lineEnd.size())
        fail("write");
}

void SpoolFile::close()
{
    if (!file_)
        return;
    const bool flushed = std::fflush(file_.get()) == 0;
    // fclose may change errno, so the reason of a failed flush is kept before it.
    const int reason = errno;
    const bool closed = std::fclose(file_.release()) == 0;
    if ((!flushed || !closed) && failure_.empty()) {
        errno = flushed ? errno : reason;
        fail("write");
    }
}

void SpoolFile::fail(const char* what)
{
    failure_ = std::string("Cannot ") + what + " the spool file " + path_ + ": " + std::strerror(errno);
    file_.reset();
}

std::string spoolPath(const std::string& name)
{
    std::filesystem::path path(name);
    if (!path.has_extension())
        path += ".lst";
    return path.string();
}

}  // namespace zeltorav::oracle
