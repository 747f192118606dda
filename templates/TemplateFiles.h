#pragma once

#include "generator/TemplateBlock.h"

#include <filesystem>
#include <string_view>

namespace zeltorav {

// Something that holds one template block: an editor in the window, a plain block in batch mode.
class TemplateBlockHolder {
public:
    virtual ~TemplateBlockHolder() = default;
    virtual void setLines(const TemplateBlock& lines) = 0;
};

// The directory of the running executable.
std::filesystem::path programFolder();

// Splits text at CR LF, lone CR and lone LF; a final line break adds no empty line.
TemplateBlock splitTemplateText(std::string_view text);

// Reads one template file; throws std::runtime_error naming the path when it cannot be read.
TemplateBlock readTemplateFile(const std::filesystem::path& path);

// Fills the holders from "Zeltorav.1.sql", "Zeltorav.2.sql", "Zeltorav.3.sql" in folder.
// A missing file leaves its holder as it was; a read error stops the loading at that file.
void loadTemplates(TemplateBlockHolder& opening, TemplateBlockHolder& perFile,
                   TemplateBlockHolder& closing, const std::filesystem::path& folder);
void loadTemplates(TemplateBlockHolder& opening, TemplateBlockHolder& perFile,
                   TemplateBlockHolder& closing);

}  // namespace zeltorav
