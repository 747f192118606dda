#include "templates/TemplateFiles.h"

#include "common/TextFile.h"

#include <array>
#include <stdexcept>
#include <system_error>

namespace zeltorav {

std::filesystem::path programFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("Cannot find the program folder from /proc/self/exe: " + error.message());
    return executable.parent_path();
}

TemplateBlock splitTemplateText(std::string_view text)
{
    return splitLines(text);
}

TemplateBlock readTemplateFile(const std::filesystem::path& path)
{
    const std::string cannotRead = "Cannot read the template file";
    return splitTemplateText(readFileBytes(path.string(), cannotRead, cannotRead));
}

void loadTemplates(TemplateBlockHolder& opening, TemplateBlockHolder& perFile, TemplateBlockHolder& closing,
                   const std::filesystem::path& folder)
{
    const std::array<TemplateBlockHolder*, 3> holders{&opening, &perFile, &closing};
    for (std::size_t k = 0; k < holders.size(); ++k) {
        const auto path = folder / ("Zeltorav." + std::to_string(k + 1) + ".sql");
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        holders[k]->setLines(readTemplateFile(path));
    }
}

void loadTemplates(TemplateBlockHolder& opening, TemplateBlockHolder& perFile, TemplateBlockHolder& closing)
{
    loadTemplates(opening, perFile, closing, programFolder());
}

}  // namespace zeltorav
