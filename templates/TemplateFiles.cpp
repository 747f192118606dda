#include "TemplateFiles.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltorav {

namespace {

struct OpenFile {
    explicit OpenFile(const std::filesystem::path& path) : descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int descriptor;
};

}  // namespace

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
    const auto fail = [&path](int errorNumber) {
        return std::runtime_error("Cannot read the template file " + path.string() + ": "
                                  + std::strerror(errorNumber));
    };
    const OpenFile file(path);
    if (file.descriptor < 0)
        throw fail(errno);
    std::string text;
    // Sized up front: a template of a million lines would otherwise be copied while it grows.
    struct stat status {};
    if (fstat(file.descriptor, &status) == 0 && S_ISREG(status.st_mode))
        text.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = read(file.descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw fail(errno);
        if (count == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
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
