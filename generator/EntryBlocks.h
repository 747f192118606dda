#pragma once

#include "common/RunLog.h"
#include "generator/BlockTemplate.h"
#include "generator/DirectoryListing.h"
#include "generator/RunProgress.h"
#include "generator/ScriptFileWriter.h"

#include <cstdint>

namespace zeltorav {

struct EntryCounts {
    std::int64_t processed = 0;
    std::int64_t skipped = 0;
};

// Writes the per-file block for every listed entry in entry order, expanding on worker threads;
// names with control characters, and names the block cannot hold safely, are reported to the log instead.
EntryCounts writeEntryBlocks(const ListedNames& listed, const BlockTemplate& perFile, ScriptFileWriter& writer,
                             RunLog& log, const ProgressReport& progress);

}  // namespace zeltorav
