/*
 * Converts between UTF-8 and UTF-16 with Windows calls made in pairs: the first learns the length,
 * the second fills a string of that size. Text sizes are passed explicitly, so no terminator is
 * needed or counted. widePath builds on wideText and resolves a long path to its full form before
 * adding the prefix.
 */
#include "common/WindowsText.h"

#include <climits>
#include <stdexcept>

#include <windows.h>

namespace zeltorav {

std::wstring wideText(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    if (utf8.size() > INT_MAX)
        throw std::length_error("Text too long for Windows: " + std::string(utf8.substr(0, 80)));
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring widePath(const std::string& path)
{
    std::wstring wide = wideText(path);
    // Room for a file name of 12 characters, which is where CreateDirectoryW draws the line.
    constexpr std::size_t shortEnough = MAX_PATH - 12;
    if (wide.size() < shortEnough || wide.starts_with(LR"(\\?\)") || wide.starts_with(LR"(\\.\)"))
        return wide;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    // needed counts the terminating null but the second call's result does not, so this cuts it
    // off.
    full.resize(length);
    // A network share takes its own prefix: \\server\share becomes \\?\UNC\server\share, without
    // its first two backslashes.
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace zeltorav
