/*
 * Builds and recognizes names such as ".out.sql.a1B2c3" for the output "out.sql". The constructor
 * fixes the folder and the prefix; the other methods add or check the six characters after it, so
 * a name from randomPath() also passes matches().
 */
#include "generator/TemporaryScriptName.h"

#include "common/PathNames.h"

#include <algorithm>
#include <random>

namespace zeltorav {

namespace {

constexpr std::size_t uniqueLength = 6;
// NAME_MAX on Linux, where it counts bytes; Windows counts UTF-16 units, never more than the UTF-8 bytes.
constexpr std::size_t longestName = 255;
constexpr std::string_view uniqueCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

TemporaryScriptName::TemporaryScriptName(std::string_view outputPath) : directory_(directoryPart(outputPath))
{
    prefix_.push_back('.');
    // Two dots and six characters leave 255 - 2 - 6 = 247 bytes: a name of 250 bytes loses its
    // last 3.
    prefix_.append(fileNamePart(outputPath), 0, longestName - 2 - uniqueLength);
    prefix_.push_back('.');
}

std::string TemporaryScriptName::mkstempPattern() const
{
    return directory_ + prefix_ + std::string(uniqueLength, 'X');
}

std::string TemporaryScriptName::randomPath() const
{
    std::random_device source;
    // Both bounds are included, hence the size less one: indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, uniqueCharacters.size() - 1);
    std::string path = directory_ + prefix_;
    for (std::size_t i = 0; i < uniqueLength; ++i)
        path.push_back(uniqueCharacters[pick(source)]);
    return path;
}

bool TemporaryScriptName::matches(std::string_view fileName) const
{
    // The exact length is checked first, so that the rest after the prefix is six characters.
    if (fileName.size() != prefix_.size() + uniqueLength || !fileName.starts_with(prefix_))
        return false;
    const std::string_view unique = fileName.substr(prefix_.size());
    return std::all_of(unique.begin(), unique.end(),
                       [](char c) { return uniqueCharacters.find(c) != std::string_view::npos; });
}

}  // namespace zeltorav
