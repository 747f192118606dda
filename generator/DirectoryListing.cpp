#include "generator/DirectoryListing.h"

#include "common/FileDescriptor.h"
#include "common/SystemError.h"
#include "generator/WorkerThreads.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zeltorav {

namespace {

// Large reads cost the kernel no more per entry and leave the workers whole runs to sort.
constexpr std::size_t readSize = 256 * 1024;

// Read buffers, handed back by the workers once they have copied the names out; a listing
// that outpaces the workers waits rather than piling up buffers.
class ReadBuffers {
public:
    explicit ReadBuffers(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            owned_.push_back(std::make_unique_for_overwrite<char[]>(readSize));
            free_.push_back(owned_.back().get());
        }
    }

    char* take()
    {
        std::unique_lock lock(mutex_);
        handedBack_.wait(lock, [this] { return !free_.empty(); });
        char* buffer = free_.back();
        free_.pop_back();
        return buffer;
    }

    void giveBack(char* buffer)
    {
        {
            const std::lock_guard lock(mutex_);
            free_.push_back(buffer);
        }
        handedBack_.notify_one();
    }

private:
    std::vector<std::unique_ptr<char[]>> owned_;
    std::vector<char*> free_;
    std::mutex mutex_;
    std::condition_variable handedBack_;
};

template <typename Visit>
void forEachRecordName(const char* records, std::size_t size, Visit visit)
{
    constexpr std::size_t nameOffset = offsetof(dirent64, d_name);
    for (std::size_t at = 0; at < size;) {
        unsigned short recordLength = 0;
        std::memcpy(&recordLength, records + at + offsetof(dirent64, d_reclen), sizeof recordLength);
        const char* name = records + at + nameOffset;
        visit(std::string_view(name, strnlen(name, recordLength - nameOffset)));
        at += recordLength;
    }
}

NameRun runOf(const char* records, std::size_t size, const std::string& mask, const ExcludedName& excluded)
{
    std::vector<std::string_view> kept;
    std::size_t storedBytes = 0;
    forEachRecordName(records, size, [&](std::string_view name) {
        if (name == "." || name == ".." || !matchesMask(name, mask) || excluded(name))
            return;
        kept.push_back(name);
        storedBytes += 2 + name.size();
    });
    NameRun run;
    run.storage = std::make_unique_for_overwrite<unsigned char[]>(storedBytes);
    run.names.reserve(kept.size());
    unsigned char* at = run.storage.get();
    for (const auto name : kept) {
        const std::size_t used = OrderedName::store(name, at);
        run.names.push_back(OrderedName::of(at));
        at += used;
    }
    std::sort(run.names.begin(), run.names.end());
    return run;
}

}  // namespace

ListedNames listMatchingEntries(const SearchPattern& pattern, const ExcludedName& excluded,
                                const ProgressReport& progress)
{
    ListedNames listed;
    const FileDescriptor directory(open(pattern.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return listed;
        throw std::runtime_error(systemErrorMessage("Cannot list the directory", pattern.directory, errno));
    }
    const std::size_t workerCount = WorkerThreads::defaultCount();
    ReadBuffers buffers(2 * workerCount);
    WorkerThreads workers(workerCount);
    std::int64_t seen = 0;
    for (;;) {
        char* buffer = buffers.take();
        const ssize_t size = getdents64(directory.get(), buffer, readSize);
        if (size <= 0) {
            const int error = errno;
            buffers.giveBack(buffer);
            if (size < 0 && error == EINTR)
                continue;
            if (size < 0)
                throw std::runtime_error(systemErrorMessage("Cannot list the directory", pattern.directory, error));
            break;
        }
        forEachRecordName(buffer, static_cast<std::size_t>(size), [&seen](std::string_view) { ++seen; });
        NameRun& run = listed.runs.emplace_back();
        workers.submit([&, buffer, size] {
            struct HandBack {
                ReadBuffers& buffers;
                char* buffer;
                ~HandBack() { buffers.giveBack(buffer); }
            } handBack{buffers, buffer};
            run = runOf(buffer, static_cast<std::size_t>(size), pattern.mask, excluded);
        });
        if (progress)
            progress({RunProgress::Phase::Listing, seen});
    }
    workers.wait();
    for (const auto& run : listed.runs)
        listed.count += run.names.size();
    return listed;
}

}  // namespace zeltorav
