#include "oracle/language/CommandEncoding.h"

#include <algorithm>

namespace zeltorav::oracle {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;  // shorter forms are overlong
        else if (lead == 0xED)
            secondHigh = 0x9F;  // U+D800..U+DFFF are surrogates, not characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    const unsigned char second = byteAt(at + 1);
    if (second < secondLow || second > secondHigh)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byteAt(at + i)))
            return 0;
    }
    return length;
}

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
        const std::size_t length = sequenceLength(text, at);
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
