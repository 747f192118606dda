#include "oracle/language/CommandEncoding.h"

#include "common/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zeltorav::oracle {

namespace {

// The bytes between the line break before `at` (or the start) and `at`.
std::size_t column(std::string_view text, std::size_t at)
{
    const std::size_t lineBreak = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return lineBreak == std::string_view::npos ? at : at - lineBreak - 1;
}

}  // namespace

std::optional<std::size_t> firstInvalidUtf8Byte(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // Most of a script is ASCII, eight bytes of which are checked at once.
        while (at + 8 <= text.size()) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text.data() + at, sizeof eight);
            if ((eight & 0x8080808080808080u) != 0)
                break;
            at += 8;
        }
        if (at == text.size())
            break;
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8::wellFormedSequenceLength(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    return std::nullopt;
}

std::optional<std::string> undecodableCommandMessage(const ScriptCommand& command)
{
    const std::string_view sent = command.sendText;
    const std::optional<std::size_t> bad = firstInvalidUtf8Byte(sent);
    if (!bad)
        return std::nullopt;
    const auto lineBreaks = std::count(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(*bad), '\n');
    std::size_t byteInLine = column(sent, *bad);
    if (lineBreaks == 0) {
        // What is sent starts at the command's first word; the echo keeps the blanks and comments before it.
        const std::string_view echo = command.echoText;
        if (const std::size_t sentAt = echo.find(sent); sentAt != std::string_view::npos)
            byteInLine += column(echo, sentAt);
    }
    return "The command holds bytes that are not valid UTF-8 (at byte " + std::to_string(byteInLine + 1) + " of line "
           + std::to_string(command.firstLine + lineBreaks) + "); it was not sent.";
}

}  // namespace zeltorav::oracle
