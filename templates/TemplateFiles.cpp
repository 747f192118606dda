#include "TemplateFiles.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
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
    TemplateBlock lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

TemplateBlock readTemplateFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read the template file " + path.string() + ": " + std::strerror(errno));
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw std::runtime_error("Cannot read the template file " + path.string() + ": " + std::strerror(errno));
    return splitTemplateText(text);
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
