#include "generator/DirectoryListing.h"

#include "common/DirectoryReader.h"
#include "generator/WorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zeltorav {

namespace {

// Read buffers, handed back by the workers once they have copied the names out; a listing
// that outpaces the workers waits rather than piling up buffers.
class ReadBuffers {
public:
    explicit ReadBuffers(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            owned_.push_back(std::make_unique_for_overwrite<char[]>(DirectoryReader::blockSize));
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

NameRun runOf(const std::vector<std::string_view>& names, const std::string& mask, EntryOrder order,
              const ExcludedName& excluded)
{
    std::vector<std::string_view> kept;
    std::size_t storedBytes = 0;
    for (const auto name : names) {
        if (name == "." || name == ".." || !matchesMask(name, mask) || excluded(name))
            continue;
        kept.push_back(name);
        storedBytes += 2 + name.size();
    }
    NameRun run;
    run.storage = std::make_unique_for_overwrite<unsigned char[]>(storedBytes);
    run.names.reserve(kept.size());
    unsigned char* at = run.storage.get();
    for (const auto name : kept) {
        const std::size_t used = OrderedName::store(name, at);
        run.names.push_back(OrderedName::of(at));
        at += used;
    }
    inEntryOrder(order, [&](auto less) { std::sort(run.names.begin(), run.names.end(), less); });
    return run;
}

}  // namespace

ListedNames listMatchingEntries(const SearchPattern& pattern, EntryOrder order, const ExcludedName& excluded,
                                const ProgressReport& progress)
{
    ListedNames listed;
    listed.order = order;
    DirectoryReader directory(pattern.directory);
    if (directory.missing())
        return listed;
    const std::size_t workerCount = WorkerThreads::defaultCount();
    ReadBuffers buffers(2 * workerCount);
    WorkerThreads workers(workerCount);
    std::int64_t seen = 0;
    for (;;) {
        char* buffer = buffers.take();
        std::vector<std::string_view> names;
        try {
            if (!directory.readBlock(buffer, names)) {
                buffers.giveBack(buffer);
                break;
            }
        } catch (...) {
            buffers.giveBack(buffer);
            throw;
        }
        seen += static_cast<std::int64_t>(names.size());
        NameRun& run = listed.runs.emplace_back();
        workers.submit([&, buffer, names = std::move(names)] {
            struct HandBack {
                ReadBuffers& buffers;
                char* buffer;
                ~HandBack() { buffers.giveBack(buffer); }
            } handBack{buffers, buffer};
            run = runOf(names, pattern.mask, order, excluded);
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
