#include "generator/BuildScript.h"

#include "common/PathNames.h"
#include "generator/BlockTemplate.h"
#include "generator/DirectoryListing.h"
#include "generator/EntryBlocks.h"
#include "generator/MaskMatch.h"
#include "generator/ScriptFileWriter.h"

#include <sys/stat.h>

namespace zeltorav {

namespace {

bool sameDirectory(const std::string& left, const std::string& right)
{
    struct stat l {};
    struct stat r {};
    return stat(left.c_str(), &l) == 0 && stat(right.c_str(), &r) == 0 && l.st_dev == r.st_dev && l.st_ino == r.st_ino;
}

// The script being written, and the file it replaces, lie in the searched directory when the
// output path points there; neither is an entry the user meant to list.
std::vector<std::string> namesOfOutputFiles(const GenerationJob& job, const SearchPattern& pattern,
                                            const ScriptFileWriter& writer)
{
    const std::string outputDirectory = directoryPart(job.outputPath);
    if (!sameDirectory(pattern.directory, outputDirectory.empty() ? "." : outputDirectory))
        return {};
    return {fileNamePart(job.outputPath), writer.fileNameBeingWritten()};
}

}  // namespace

void buildScript(const GenerationJob& job, RunLog& log, const Warn& warn, const ProgressReport& progress)
{
    if (ScriptFileWriter::replacesExistingFile(job.outputPath))
        warn("Deleting file " + job.outputPath + "..." + "\r\n" + "Save this file and click [Ok].", " Warning");

    ScriptFileWriter writer(job.outputPath);
    for (const auto& line : job.opening)
        writer.writeLine(line);

    const SearchPattern pattern = splitPattern(job.dirPath + job.filesMask);
    const ListedNames listed = listMatchingEntries(pattern, namesOfOutputFiles(job, pattern, writer), progress);
    const std::int64_t processed = writeEntryBlocks(listed, BlockTemplate(job.perFile), writer, log, progress);

    for (const auto& line : job.closing)
        writer.writeLine(line);
    writer.commit();

    log.append("Files processed: " + std::to_string(processed));
    log.append("SQL script was saved in file " + job.outputPath);
}

}  // namespace zeltorav
