/*
 * Finds the program's folder and reads up to three template files from a given folder into the
 * optional blocks of TemplateBlocks.
 */
#include "templates/TemplateFiles.h"

#include "common/ExecutablePath.h"
#include "common/PathText.h"
#include "common/TextFile.h"

#include <array>
#include <system_error>

namespace zeltorav {

std::filesystem::path programFolder()
{
    return executablePath().parent_path();
}

TemplateBlock readTemplateFile(const std::filesystem::path& path)
{
    const std::string cannotRead = "Cannot read the template file";
    return splitLines(readFileBytes(utf8Text(path), cannotRead, cannotRead));
}

void loadTemplates(TemplateBlocks& blocks, const std::filesystem::path& folder)
{
    // The position in this array picks the file number: index 0 takes "Zeltorav.1.sql".
    const std::array<std::optional<TemplateBlock>*, 3> found{&blocks.opening, &blocks.perFile, &blocks.closing};
    for (std::size_t k = 0; k < found.size(); ++k) {
        const auto path = folder / ("Zeltorav." + std::to_string(k + 1) + ".sql");
        // Given an error code, exists() does not throw, so a path that cannot be examined is
        // passed over like a missing one.
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        *found[k] = readTemplateFile(path);
    }
}

}  // namespace zeltorav
