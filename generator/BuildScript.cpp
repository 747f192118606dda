#include "generator/BuildScript.h"

#include "common/PathNames.h"
#include "generator/BlockTemplate.h"
#include "generator/DirectoryListing.h"
#include "generator/EntryBlocks.h"
#include "generator/MaskMatch.h"
#include "generator/ScriptFileWriter.h"
#include "generator/TemporaryScriptName.h"

#include <sys/stat.h>

namespace zeltorav {

namespace {

bool sameDirectory(const std::string& left, const std::string& right)
{
    struct stat l {};
    struct stat r {};
    return stat(left.c_str(), &l) == 0 && stat(right.c_str(), &r) == 0 && l.st_dev == r.st_dev && l.st_ino == r.st_ino;
}

// The script being written, the file it replaces and what killed runs left lie in the searched
// directory when the output path points there; none of them is an entry the user meant to list.
ExcludedName outputFiles(const GenerationJob& job, const SearchPattern& pattern)
{
    const std::string outputDirectory = directoryPart(job.outputPath);
    if (job.destination == ScriptDestination::StandardOutput
        || !sameDirectory(pattern.directory, outputDirectory.empty() ? "." : outputDirectory))
        return [](std::string_view) { return false; };
    return [output = fileNamePart(job.outputPath), temporary = TemporaryScriptName(job.outputPath)](
               std::string_view name) { return name == output || temporary.matches(name); };
}

}  // namespace

void buildScript(const GenerationJob& job, RunLog& log, const Warn& warn, const ProgressReport& progress)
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
    const ListedNames listed = listMatchingEntries(pattern, outputFiles(job, pattern), progress);
    const std::int64_t processed = writeEntryBlocks(listed, BlockTemplate(job.perFile), writer, log, progress);

    for (const auto& line : job.closing)
        writer.writeLine(line);
    writer.commit();

    log.append("Files processed: " + std::to_string(processed));
    log.append("SQL script was saved in file " + job.outputPath);
}

}  // namespace zeltorav
