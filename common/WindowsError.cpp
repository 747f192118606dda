#include "common/WindowsError.h"

#include "common/WindowsText.h"

#include <array>

#include <windows.h>

namespace zeltorav {

std::string windowsErrorMessage(const std::string& whatFailed, const std::string& path, unsigned long errorCode)
{
    std::array<wchar_t, 512> text{};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, errorCode, 0,
                                  text.data(), static_cast<DWORD>(text.size()), nullptr);
    // The system's text ends in a line break, and often a full stop the message goes on from.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.'))
        --length;
    const std::string reason = length > 0 ? utf8FromWide(std::wstring_view(text.data(), length))
                                          : "system error " + std::to_string(errorCode);
    return whatFailed + " " + path + ": " + reason;
}

}  // namespace zeltorav
