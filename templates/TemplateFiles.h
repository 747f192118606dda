#pragma once

#include "generator/TemplateBlock.h"

#include <filesystem>
#include <optional>

namespace zeltorav {

// The blocks of the three template files, each one there only once its file was read.
struct TemplateBlocks {
    std::optional<TemplateBlock> opening;
    std::optional<TemplateBlock> perFile;
    std::optional<TemplateBlock> closing;
};

// The directory of the running executable.
std::filesystem::path programFolder();

// Reads one template file; throws std::runtime_error naming the path when it cannot be read.
TemplateBlock readTemplateFile(const std::filesystem::path& path);

// Reads "Zeltorav.1.sql", "Zeltorav.2.sql", "Zeltorav.3.sql" in folder into blocks. A missing file leaves
// its block as it was; a read error stops the loading at that file and throws, the blocks before it read.
void loadTemplates(TemplateBlocks& blocks, const std::filesystem::path& folder);

}  // namespace zeltorav
