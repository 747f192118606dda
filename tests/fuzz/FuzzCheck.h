#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: a failed property aborts, so that libFuzzer keeps the input that broke it.
namespace zeltorav::fuzz {

inline void check(bool holds, const std::string& what)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", what.c_str());
    std::abort();
}

// Bytes printed so that line ends and control bytes are visible in a failure message.
inline std::string visible(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (byte < 0x20 || byte >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else
            out += c;
    }
    return out + "\"";
}

// The text with every line end (CR LF, lone CR, lone LF) written as CR LF, and CR LF added after a last
// line that has none: what joining a text's lines with CR LF after each must give.
inline std::string withCrLfLineEnds(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        out += "\r\n";
    return out;
}

// An input read as two texts: its first line (up to the first '\n') and all after that line's end.
struct FirstLineAndRest {
    std::string_view firstLine;
    std::string_view rest;
};

inline FirstLineAndRest splitAtFirstLine(std::string_view input)
{
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, lineEnd), input.substr(lineEnd + 1)};
}

inline std::string joinWithCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out.append(line).append("\r\n");
    return out;
}

}  // namespace zeltorav::fuzz
