// bench_make_files DIR COUNT: fills DIR with COUNT empty files named by entryName. The files go into a
// folder beside DIR that is renamed to DIR only when complete, so an existing DIR is whole and is kept.

#include "EntryNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int handle) : handle_(handle) {}
    ~Descriptor()
    {
        if (handle_ >= 0)
            close(handle_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return handle_; }

private:
    int handle_;
};

std::string systemReason()
{
    return std::strerror(errno);
}

void makeFiles(const std::filesystem::path& folder, std::uint64_t count)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        throw std::runtime_error("Cannot open " + folder.string() + ": " + systemReason());
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string name = zeltorav::bench::entryName(i);
        // One call per file, no descriptor to open and close: the kernel's own work is most of the time.
        if (mknodat(directory.get(), name.c_str(), S_IFREG | 0644, 0) != 0)
            throw std::runtime_error("Cannot create " + (folder / name).string() + ": " + systemReason());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bench_make_files DIR COUNT\n";
        return 2;
    }
    std::filesystem::path target = std::filesystem::path(argv[1]).lexically_normal();
    if (target.filename().empty())
        target = target.parent_path();
    const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
    try {
        if (std::filesystem::is_directory(target))
            return EXIT_SUCCESS;
        std::filesystem::path partial = target;
        partial += ".partial";
        makeFiles(partial, count);
        std::filesystem::rename(partial, target);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "bench_make_files: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
