/*
 * Carries out ScriptOutput with Win32 calls. The constructor picks one of three targets: the
 * standard output, a device opened in place, or a temporary file beside the output path. write()
 * sends bytes to whichever handle was opened, and commit() closes it and, for a temporary file,
 * renames it over the output path. A non-empty temporaryPath means that a file still waits for
 * that rename, so a System destroyed before then deletes it.
 */
#include "common/FileHandle.h"
#include "common/WindowsError.h"
#include "common/WindowsText.h"
#include "generator/ScriptOutput.h"
#include "generator/TemporaryScriptName.h"
#include "generator/WindowsDeviceName.h"

#include <stdexcept>

#include <windows.h>

namespace zeltorav {

namespace {

constexpr std::string_view cannotCreate = "Cannot create the script file";

[[noreturn]] void throwLastError(std::string_view whatFailed, const std::string& outputPath)
{
    throw std::runtime_error(windowsErrorMessage(std::string(whatFailed), outputPath, GetLastError()));
}

[[noreturn]] void throwWriteError(const std::string& outputPath)
{
    throwLastError("Cannot write the script file", outputPath);
}

constexpr DWORD noAttributes = INVALID_FILE_ATTRIBUTES;

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(widePath(path).c_str());
}

}  // namespace

struct ScriptOutput::System {
    FileHandle file;
    std::string temporaryPath;  // empty when writing in place

    ~System()
    {
        // The handle must be closed before the deletion, since openBeside() opens the file without
        // sharing and Windows refuses to delete it while it is open.
        file.reset();
        if (!temporaryPath.empty())
            DeleteFileW(widePath(temporaryPath).c_str());
    }

    void openInPlace(const std::string& outputPath)
    {
        // OPEN_EXISTING because a device is already there; nothing is created under its name.
        file.take(CreateFileW(widePath(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            throwLastError(cannotCreate, outputPath);
    }

    // Windows has no file without a name: the script is written under a temporary name beside the output,
    // which a killed run leaves behind and the listing never takes for an entry.
    void openBeside(const std::string& outputPath)
    {
        const TemporaryScriptName names(outputPath);
        constexpr int attempts = 100;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::string path = names.randomPath();
            // CREATE_NEW fails when the name is taken, so a file of another run is not
            // overwritten. Share mode 0 keeps others from opening the script while it is half
            // written.
            file.take(CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
            if (file.valid()) {
                temporaryPath = std::move(path);
                return;
            }
            // Only a name clash is worth another random name; an error such as a missing folder
            // would come back on each attempt.
            if (GetLastError() != ERROR_FILE_EXISTS)
                throwLastError(cannotCreate, outputPath);
        }
        throwLastError(cannotCreate, outputPath);
    }
};

ScriptOutput::ScriptOutput(std::string outputPath, ScriptDestination destination, const InterruptedWait&)
    : outputPath_(std::move(outputPath)), system_(std::make_unique<System>())
{
    if (destination == ScriptDestination::StandardOutput) {
        system_->file.take(GetStdHandle(STD_OUTPUT_HANDLE), false);
        return;
    }
    if (outputPath_.empty())
        throw std::runtime_error(std::string(cannotCreate) + ": no output file path is given");
    // Device names are sorted out before the attributes are asked for, as a device cannot be
    // replaced by a rename.
    if (isWindowsDevicePath(outputPath_)) {
        system_->openInPlace(outputPath_);
        return;
    }
    const DWORD attributes = attributesOf(outputPath_);
    if (attributes != noAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw std::runtime_error(std::string(cannotCreate) + " " + outputPath_ + ": it is a folder");
    system_->openBeside(outputPath_);
}

ScriptOutput::~ScriptOutput() = default;

void ScriptOutput::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // WriteFile takes its count as a 32-bit DWORD, so the cap of 1 GiB keeps the cast from
        // cutting a larger size: 2.5 GiB goes out as 1, 1 and 0.5 GiB when each call writes all it
        // is given.
        constexpr std::size_t largestWrite = 1 << 30;
        DWORD written = 0;
        if (!WriteFile(system_->file.get(), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), largestWrite)),
                       &written, nullptr))
            throwWriteError(outputPath_);
        bytes.remove_prefix(written);
    }
}

void ScriptOutput::commit()
{
    // Closing comes before the rename, which would fail on a file still open without sharing.
    if (!system_->file.reset())
        throwWriteError(outputPath_);
    if (system_->temporaryPath.empty())
        return;
    // Write-through: the call returns once the new name is on the disk, as a finished run promises.
    if (!MoveFileExW(widePath(system_->temporaryPath).c_str(), widePath(outputPath_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwWriteError(outputPath_);
    // The temporary name is gone after the rename, so the destructor has nothing left to delete.
    system_->temporaryPath.clear();
}

bool ScriptOutput::replacesExistingFile(const std::string& path)
{
    if (isWindowsDevicePath(path))
        return false;
    // A path without a file has no attributes and gives false, as does a folder.
    const DWORD attributes = attributesOf(path);
    return attributes != noAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace zeltorav
