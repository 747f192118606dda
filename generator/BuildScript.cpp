#include "generator/BuildScript.h"

#include "common/PathNames.h"
#include "common/SameFile.h"
#include "generator/BlockTemplate.h"
#include "generator/DirectoryListing.h"
#include "generator/EntryBlocks.h"
#include "generator/MaskMatch.h"
#include "generator/ScriptFileWriter.h"
#include "generator/TemporaryScriptName.h"

namespace zeltorav {

namespace {

// The script being written, the file it replaces and what killed runs left lie in the searched
// directory when the output path points there; none of them is an entry the user meant to list.
ExcludedName outputFiles(const GenerationJob& job, const SearchPattern& pattern)
{
    const std::string outputDirectory = directoryPart(job.outputPath);
    if (job.destination == ScriptDestination::StandardOutput
        || !sameFile(pattern.directory, outputDirectory.empty() ? "." : outputDirectory))
        return [](std::string_view) { return false; };
    return [output = fileNamePart(job.outputPath), temporary = TemporaryScriptName(job.outputPath)](
               std::string_view name) { return name == output || temporary.matches(name); };
}

}  // namespace

std::int64_t buildScript(const GenerationJob& job, RunLog& log, const Warn& warn, const ProgressReport& progress)
{
    if (job.destination == ScriptDestination::OutputPath && ScriptFileWriter::replacesExistingFile(job.outputPath))
        warn("Deleting file " + job.outputPath + "..." + "\r\n" + "Save this file and click [Ok].", " Warning");

    // A signal that ends the wait for a FIFO's reader is a chance to stop, as a progress report is.
    ScriptFileWriter writer(job.outputPath, job.destination, [&progress] {
        if (progress)
            progress({RunProgress::Phase::Listing, 0});
    });
    for (const auto& line : job.opening)
        writer.writeLine(line);

    const SearchPattern pattern = splitPattern(job.dirPath + job.filesMask);
    const ListedNames listed = listMatchingEntries(pattern, job.order, outputFiles(job, pattern), progress);
    const EntryCounts counts =
        writeEntryBlocks(listed, BlockTemplate(job.perFile, "\r\n", job.opening), writer, log, progress);

    for (const auto& line : job.closing)
        writer.writeLine(line);
    writer.commit();

    log.append("Files processed: " + std::to_string(counts.processed));
    if (counts.skipped > 0)
        log.append("Entries skipped: " + std::to_string(counts.skipped));
    log.append("SQL script was saved in file " + job.outputPath);
    return counts.skipped;
}

}  // namespace zeltorav
