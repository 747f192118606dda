/*
 * Reads the argument of SET DEFINE and puts variable values into a line of script. setsDefine and
 * defineSettingOf both go through defineArgument, so they agree on which spellings of the keyword
 * count, but only the second judges what follows it. substituted gets the prefix and a lookup
 * function from its caller; nothing here keeps state, so the caller carries the current setting
 * from line to line.
 */
#include "oracle/language/Substitution.h"

#include "common/AsciiCase.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/WordCharacters.h"

namespace zeltorav::oracle {

namespace {

// The setting's word after DEF[INE], and what follows it.
std::optional<std::string_view> defineArgument(std::string_view setArguments)
{
    std::string_view text = sqltext::trim(setArguments);
    std::size_t end = 0;
    while (end < text.size() && !sqltext::isBlank(text[end]))
        ++end;
    const std::string word = sqltext::upperCase(text.substr(0, end));
    // DEF, DEFI, DEFIN and DEFINE pass; DE is too short, and DEFINED is not the start of the
    // keyword.
    if (word.size() < 3 || !std::string_view("DEFINE").starts_with(word))
        return std::nullopt;
    return sqltext::trim(text.substr(end));
}

}  // namespace

bool setsDefine(std::string_view setArguments)
{
    return defineArgument(setArguments).has_value();
}

std::optional<DefineSetting> defineSettingOf(std::string_view setArguments)
{
    const std::optional<std::string_view> argument = defineArgument(setArguments);
    if (!argument)
        return std::nullopt;
    std::string_view value = *argument;
    if (sqltext::equalsWord(value, "ON"))
        return DefineSetting{};
    if (sqltext::equalsWord(value, "OFF"))
        return DefineSetting{false, '&'};
    if (value.size() == 3 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = value.substr(1, 1);
    // The blank stands in for an empty argument, so that front() is not called on an empty view;
    // the size check then turns it down.
    const char prefix = value.empty() ? ' ' : value.front();
    if (value.size() != 1 || isAsciiAlphanumeric(prefix) || sqltext::isBlank(prefix) || prefix == '\'' || prefix == '"')
        return std::nullopt;
    return DefineSetting{true, value.front()};
}

bool continuesVariableName(char c)
{
    return continuesWord(c, true);
}

std::string substituted(std::string_view line, char prefix, const VariableValue& valueOf)
{
    if (line.find(prefix) == std::string_view::npos)
        return std::string(line);
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != prefix) {
            out.push_back(line[i++]);
            continue;
        }
        // In &&&x the first two make a doubled prefix without a name and are copied out; the third
        // then starts &x.
        const bool keep = i + 1 < line.size() && line[i + 1] == prefix;
        const std::size_t nameStart = i + (keep ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < line.size() && continuesVariableName(line[nameEnd]))
            ++nameEnd;
        std::optional<std::string> value;
        if (nameEnd > nameStart)
            value = valueOf(sqltext::upperCase(line.substr(nameStart, nameEnd - nameStart)), keep);
        if (!value) {
            // The prefixes stay; a name after them is read as text.
            out.append(line.substr(i, nameEnd - i));
            i = nameEnd;
            continue;
        }
        out.append(*value);
        // With T defined as a, &t..b becomes a.b: the first dot goes with the name, the second is
        // text.
        i = nameEnd < line.size() && line[nameEnd] == '.' ? nameEnd + 1 : nameEnd;
    }
    return out;
}

}  // namespace zeltorav::oracle
