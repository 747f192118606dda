/*
 * Decides from the text of a path alone, without asking the system, by reducing its last part to a
 * bare upper-case name and comparing that with the reserved ones.
 */
#include "generator/WindowsDeviceName.h"

#include "common/AsciiCase.h"
#include "common/PathNames.h"

#include <algorithm>
#include <array>
#include <string>

namespace zeltorav {

bool isWindowsDevicePath(std::string_view path)
{
    if (path.starts_with(R"(\\.\)") || path.starts_with("//./"))
        return true;
    // The system reads "NUL.txt", "nul " and "NUL:" as NUL too.
    if (path.ends_with(':'))
        path.remove_suffix(1);
    std::string name = fileNamePart(path);
    // The extension goes before the trailing spaces, so "nul .txt" becomes "nul " and then "NUL".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(), upperCaseAscii);
    constexpr std::array<std::string_view, 6> plain{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), name) != plain.end())
        return true;
    // "COM1" to "COM9" match, "COM0" and "COM10" do not.
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

}  // namespace zeltorav
