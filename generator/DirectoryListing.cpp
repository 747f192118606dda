#include "DirectoryListing.h"

#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include <dirent.h>

namespace zeltorav {

namespace {

constexpr std::int64_t progressInterval = 4096;

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// NTFS orders names by their upper-cased form, so '_' sorts after the letters.
char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool entryNameLess(const std::string& left, const std::string& right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(upperAscii(left[i]));
        const auto r = static_cast<unsigned char>(upperAscii(right[i]));
        if (l != r)
            return l < r;
    }
    if (left.size() != right.size())
        return left.size() < right.size();
    return left < right;
}

std::vector<std::string> listMatchingEntries(const SearchPattern& pattern, const std::set<std::string>& excluded,
                                             const ProgressReport& progress)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(pattern.directory.c_str()));
    if (!directory) {
        if (errno == ENOENT || errno == ENOTDIR)
            return names;
        throw std::runtime_error(systemErrorMessage("Cannot list the directory", pattern.directory, errno));
    }
    std::int64_t seen = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                throw std::runtime_error(systemErrorMessage("Cannot list the directory", pattern.directory, errno));
            break;
        }
        const std::string_view name = entry->d_name;
        if (++seen % progressInterval == 0 && progress)
            progress({RunProgress::Phase::Listing, seen});
        if (name == "." || name == ".." || !matchesMask(name, pattern.mask))
            continue;
        std::string owned(name);
        if (!excluded.contains(owned))
            names.push_back(std::move(owned));
    }
    std::sort(names.begin(), names.end(), entryNameLess);
    return names;
}

}  // namespace zeltorav
