/*
 * Creates a randomly named folder under the system's temporary path, reads and writes files below
 * it by UTF-8 relative paths, and removes it with all its contents on destruction.
 */
#include "tests/support/TempDirectory.h"

#include "common/PathText.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace {

// mkdtemp's way, which Windows lacks: a random name, taken only if no folder has it yet.
std::filesystem::path freshFolder()
{
    const auto base = std::filesystem::temp_directory_path();
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, 35);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = "zeltorav-test-";
        for (int i = 0; i < 6; ++i) {
            const int c = pick(source);
            // Maps 0 to 9 onto digits and 10 to 35 onto letters: 10 gives 'a', 35 gives 'z'.
            name.push_back(static_cast<char>(c < 10 ? '0' + c : 'a' + c - 10));
        }
        // create_directory returns false when the folder already exists, so checking and taking
        // the name are one step and two test programs cannot both get it.
        if (std::filesystem::create_directory(base / name))
            return base / name;
    }
    throw std::runtime_error("cannot create a folder of a new name in " + base.string());
}

}  // namespace

TempDirectory::TempDirectory() : path_(freshFolder()) {}

TempDirectory::~TempDirectory()
{
    // With an error code remove_all reports failures instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::dir() const
{
    return zeltorav::utf8Text(path_) + "/";
}

void TempDirectory::writeFile(const std::string& relativePath, std::string_view bytes) const
{
    const auto target = path_ / zeltorav::pathFromUtf8(relativePath);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirectory::readFile(const std::string& relativePath) const
{
    std::ifstream file(path_ / zeltorav::pathFromUtf8(relativePath), std::ios::binary);
    // A file that cannot be opened gives an empty string, just like an empty file.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void TempDirectory::createEmptyFile(const std::string& relativePath) const
{
    const auto target = path_ / zeltorav::pathFromUtf8(relativePath);
    if (!std::ofstream(target, std::ios::binary))
        throw std::runtime_error("cannot create " + zeltorav::utf8Text(target));
}
