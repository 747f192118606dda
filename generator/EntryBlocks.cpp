#include "generator/EntryBlocks.h"

#include "generator/WorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace zeltorav {

namespace {

// Small enough that the first output comes soon and the slices spread over the threads,
// large enough that choosing them costs little.
constexpr std::size_t namesPerSlice = 4096;
constexpr std::size_t samplesPerSlice = 8;
// Output travels to the writing thread in pieces of about this size ...
constexpr std::size_t pieceSize = 1 << 20;
// ... and a slice that is not yet being written holds at most this much of it.
constexpr std::size_t queuedBytesPerSlice = 4 * pieceSize;

bool isControlCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string withControlCharactersShown(std::string_view name)
{
    std::string shown(name);
    std::replace_if(shown.begin(), shown.end(), isControlCharacter, '?');
    return shown;
}

// Names that cut the whole order into slices of roughly equal size, from an even sample of the runs.
std::vector<OrderedName> sliceBoundaries(const ListedNames& listed, std::size_t sliceCount)
{
    const std::size_t step = std::max<std::size_t>(1, listed.count / (sliceCount * samplesPerSlice));
    std::vector<OrderedName> samples;
    std::size_t index = 0;
    for (const auto& run : listed.runs) {
        for (std::size_t i = (step - index % step) % step; i < run.names.size(); i += step)
            samples.push_back(run.names[i]);
        index += run.names.size();
    }
    inEntryOrder(listed.order, [&](auto less) { std::sort(samples.begin(), samples.end(), less); });
    std::vector<OrderedName> boundaries;
    for (std::size_t slice = 1; slice < sliceCount && !samples.empty(); ++slice)
        boundaries.push_back(samples[slice * samples.size() / sliceCount]);
    return boundaries;
}

// Names from boundary slice - 1 (inclusive) to boundary slice (exclusive), in entry order.
std::vector<OrderedName> namesOfSlice(const ListedNames& listed, const std::vector<OrderedName>& boundaries,
                                      std::size_t slice)
{
    std::vector<OrderedName> names;
    inEntryOrder(listed.order, [&](auto less) {
        for (const auto& run : listed.runs) {
            const auto first = slice == 0
                                   ? run.names.begin()
                                   : std::lower_bound(run.names.begin(), run.names.end(), boundaries[slice - 1], less);
            const auto last = slice == boundaries.size()
                                  ? run.names.end()
                                  : std::lower_bound(first, run.names.end(), boundaries[slice], less);
            names.insert(names.end(), first, last);
        }
        std::sort(names.begin(), names.end(), less);
    });
    return names;
}

struct Cancelled {};

// What the writing thread reports of a slice once its text is written.
struct SliceReport {
    std::vector<std::string> skipped;  // log lines for names that were left out
    std::int64_t processed = 0;
};

// Expanded slices on their way to the one thread that writes them, in slice order.
class SliceQueue {
public:
    SliceQueue(std::size_t sliceCount, std::size_t slicesAhead) : slices_(sliceCount), slicesAhead_(slicesAhead) {}

    // Waits until the slice may start without running too far ahead of the writing.
    void waitForTurn(std::size_t slice)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return cancelled_ || slice < writing_ + slicesAhead_; });
        if (cancelled_)
            throw Cancelled{};
    }

    // Hands on the text and leaves text empty, with room for the next piece.
    void deliver(std::size_t slice, std::string& text)
    {
        std::unique_lock lock(mutex_);
        Slice& s = slices_[slice];
        changed_.wait(lock, [&] { return cancelled_ || s.queuedBytes < queuedBytesPerSlice; });
        if (cancelled_)
            throw Cancelled{};
        s.queuedBytes += text.size();
        s.pieces.push_back(std::move(text));
        text = takeSpareLocked();
        lock.unlock();
        changed_.notify_all();
    }

    void finish(std::size_t slice, std::string& text, SliceReport report)
    {
        {
            const std::lock_guard lock(mutex_);
            Slice& s = slices_[slice];
            if (!text.empty()) {
                s.queuedBytes += text.size();
                s.pieces.push_back(std::move(text));
            }
            s.report = std::move(report);
            s.done = true;
        }
        changed_.notify_all();
    }

    void fail(std::exception_ptr failure)
    {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = failure;
        }
        changed_.notify_all();
    }

    void cancel()
    {
        {
            const std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
    }

    std::string takeSpare()
    {
        const std::lock_guard lock(mutex_);
        return takeSpareLocked();
    }

    // For the writing thread: the next piece of the slice being written, or false once it is done.
    bool nextPiece(std::string& piece)
    {
        std::unique_lock lock(mutex_);
        Slice& s = slices_[writing_];
        changed_.wait(lock, [&] { return failure_ || !s.pieces.empty() || s.done; });
        if (failure_)
            std::rethrow_exception(failure_);
        if (s.pieces.empty())
            return false;
        if (piece.capacity() > 0) {
            piece.clear();
            spare_.push_back(std::move(piece));
        }
        piece = std::move(s.pieces.front());
        s.pieces.pop_front();
        s.queuedBytes -= piece.size();
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // For the writing thread, once nextPiece returned false: what the slice reported; moves on to the next.
    SliceReport finishWriting()
    {
        SliceReport report;
        {
            const std::lock_guard lock(mutex_);
            report = std::move(slices_[writing_++].report);
        }
        changed_.notify_all();
        return report;
    }

private:
    struct Slice {
        std::deque<std::string> pieces;
        std::size_t queuedBytes = 0;
        bool done = false;
        SliceReport report;
    };

    std::string takeSpareLocked()
    {
        std::string text;
        if (spare_.empty()) {
            text.reserve(pieceSize);
        } else {
            text = std::move(spare_.back());
            spare_.pop_back();
        }
        return text;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slice> slices_;
    const std::size_t slicesAhead_;
    std::size_t writing_ = 0;
    bool cancelled_ = false;
    std::exception_ptr failure_;
    std::vector<std::string> spare_;
};

void expandSlice(const ListedNames& listed, const std::vector<OrderedName>& boundaries, std::size_t slice,
                 const BlockTemplate& perFile, SliceQueue& queue)
{
    queue.waitForTurn(slice);
    std::string text = queue.takeSpare();
    SliceReport report;
    const auto spill = [&] { queue.deliver(slice, text); };
    for (const auto& ordered : namesOfSlice(listed, boundaries, slice)) {
        const std::string_view name = ordered.name();
        if (std::any_of(name.begin(), name.end(), isControlCharacter)) {
            report.skipped.push_back("Skipped entry with a control character in its name: "
                                     + withControlCharactersShown(name));
            continue;
        }
        if (!perFile.expandInto(splitName(name), text, pieceSize, spill)) {
            report.skipped.push_back("Skipped entry that cannot be written safely into the script: "
                                     + withControlCharactersShown(name));
            continue;
        }
        ++report.processed;
    }
    queue.finish(slice, text, std::move(report));
}

}  // namespace

EntryCounts writeEntryBlocks(const ListedNames& listed, const BlockTemplate& perFile, ScriptFileWriter& writer,
                             RunLog& log, const ProgressReport& progress)
{
    const std::size_t sliceCount = std::max<std::size_t>(1, (listed.count + namesPerSlice - 1) / namesPerSlice);
    const std::vector<OrderedName> boundaries = sliceBoundaries(listed, sliceCount);
    const std::size_t workerCount = WorkerThreads::defaultCount();
    // Writing is the slowest step: a couple of slices beyond one per thread keep it fed, more only cost memory.
    SliceQueue queue(boundaries.size() + 1, workerCount + 2);
    WorkerThreads workers(workerCount);
    EntryCounts counts;
    try {
        for (std::size_t slice = 0; slice <= boundaries.size(); ++slice) {
            workers.submit([&, slice] {
                try {
                    expandSlice(listed, boundaries, slice, perFile, queue);
                } catch (const Cancelled&) {
                } catch (...) {
                    queue.fail(std::current_exception());
                }
            });
        }
        std::string piece;
        for (std::size_t slice = 0; slice <= boundaries.size(); ++slice) {
            while (queue.nextPiece(piece))
                writer.write(piece);
            const SliceReport report = queue.finishWriting();
            for (const auto& line : report.skipped)
                log.append(line);
            counts.processed += report.processed;
            counts.skipped += static_cast<std::int64_t>(report.skipped.size());
            if (progress)
                progress({RunProgress::Phase::Writing, counts.processed});
        }
    } catch (...) {
        // The workers may be waiting for the writing to go on: release them before they are joined.
        queue.cancel();
        throw;
    }
    return counts;
}

}  // namespace zeltorav
