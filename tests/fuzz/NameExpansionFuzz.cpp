#include "generator/NameParts.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/generator/LineExpansion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using zeltorav::fuzz::check;
using zeltorav::fuzz::visible;

namespace {

// Letter case is ignored for ASCII only, so "<NAMEEXT>" counts as a placeholder, while "<name"
// without its '>' does not.
bool holdsPlaceholder(std::string_view line)
{
    std::string lower(line);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string_view placeholder : {"<nameext>", "<name>", "<ext>"}) {
        if (lower.find(placeholder) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// The input's first line is an entry name, the rest a template line. The name's parts put together give
// the name again; a line without a placeholder expands to itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [name, line] = zeltorav::fuzz::splitAtFirstLine(input);

    const auto parts = zeltorav::splitName(name);
    check(parts.fullName == name, "the full name of " + visible(name) + " is " + visible(parts.fullName));
    check(parts.extension.find('.') == std::string::npos, "the extension of " + visible(name) + " holds a dot");
    // A dot is put back only if the name had one: "a." gives "a" and an empty extension, and
    // joining without the dot would lose a byte.
    const bool hasDot = name.find('.') != std::string_view::npos;
    const std::string joined = hasDot ? std::string(parts.baseName) + "." + std::string(parts.extension)
                                      : std::string(parts.baseName);
    check(joined == name && (hasDot || parts.extension.empty()),
          visible(name) + " split into " + visible(parts.baseName) + " and " + visible(parts.extension));

    // An empty optional never equals the line, so refusing a line without a placeholder fails the
    // check too.
    const std::optional<std::string> expanded = zeltorav::testsupport::expandLine(line, parts);
    if (!holdsPlaceholder(line))
        check(expanded == line, "the line " + visible(line) + " without a placeholder became "
                                    + (expanded ? visible(*expanded) : std::string("refused")));
    return 0;
}
