#pragma once

#include "common/RunLog.h"
#include "generator/BlockTemplate.h"
#include "generator/DirectoryListing.h"
#include "generator/RunProgress.h"
#include "generator/ScriptFileWriter.h"

#include <cstdint>

namespace zeltorav {

// Writes the per-file block for every listed entry in entry order, expanding on worker threads;
// names with control characters are reported to the log instead. Returns the entries written.
std::int64_t writeEntryBlocks(const ListedNames& listed, const BlockTemplate& perFile, ScriptFileWriter& writer,
                              RunLog& log, const ProgressReport& progress);

}  // namespace zeltorav
