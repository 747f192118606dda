/*
 * Keeps variables by name and turns references to them into the text that replaces them.
 * reference() recognises each form at the start of its text, looks the name up through value() and
 * quotes the result with psqlLiteral or psqlIdentifier. Its callers in PsqlLine.cpp pass the text
 * from the colon on, test replacement, and only then skip length characters.
 */
#include "oracle/language/PsqlVariables.h"

#include "oracle/language/SqlText.h"
#include "oracle/language/WordCharacters.h"

namespace zeltorav::oracle {

std::optional<std::string> PsqlVariables::value(std::string_view name) const
{
    const auto found = values_.find(name);
    // No value means not set, which differs from a variable set to an empty string.
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void PsqlVariables::set(std::string_view name, std::string value)
{
    values_.insert_or_assign(std::string(name), std::move(value));
}

void PsqlVariables::unset(std::string_view name)
{
    if (const auto found = values_.find(name); found != values_.end())
        values_.erase(found);
}

PsqlVariables::Reference PsqlVariables::reference(std::string_view text) const
{
    if (text.size() < 2 || text[0] != ':')
        return {};
    const char opening = text[1];
    if (opening == '\'' || opening == '"') {
        // The first matching quote closes the name; a doubled one is no escape here.
        const std::size_t closing = text.find(opening, 2);
        if (closing == std::string_view::npos)
            return {};
        const std::string_view name = text.substr(2, closing - 2);
        const std::optional<std::string> found = value(name);
        if (!found)
            return {};
        return {closing + 1, opening == '\'' ? psqlLiteral(*found) : psqlIdentifier(*found)};
    }
    if (text.starts_with(":{?")) {
        const std::size_t closing = text.find('}', 3);
        if (closing == std::string_view::npos)
            return {};
        // An unset name also gets a replacement here, FALSE, unlike in the other forms.
        return {closing + 1, value(text.substr(3, closing - 3)) ? "TRUE" : "FALSE"};
    }
    std::size_t end = 1;
    while (end < text.size() && isPsqlVariableCharacter(text[end]))
        ++end;
    if (end == 1)
        return {};
    // For ":ab+1" end is 3 and the name "ab". If that is unset, length is still 3 but replacement
    // is empty.
    return {end, value(text.substr(1, end - 1))};
}

bool isPsqlVariableCharacter(char c)
{
    return continuesTag(c);
}

std::optional<bool> psqlBoolean(std::string_view value)
{
    const std::string upper = sqltext::upperCase(value);
    // ON and OFF need two letters, as "o" fits both; an empty value fits none.
    const auto prefixOf = [&](std::string_view word, std::size_t shortest) {
        return upper.size() >= shortest && word.starts_with(upper);
    };
    if (upper == "1" || prefixOf("TRUE", 1) || prefixOf("YES", 1) || prefixOf("ON", 2))
        return true;
    if (upper == "0" || prefixOf("FALSE", 1) || prefixOf("NO", 1) || prefixOf("OFF", 2))
        return false;
    return std::nullopt;
}

std::string psqlLiteral(std::string_view value)
{
    std::string literal;
    // Doubled backslashes need the E form, and the blank keeps the E apart from a word before it:
    // a\b becomes E'a\\b' after that blank.
    if (value.find('\\') != std::string_view::npos)
        literal = " E";
    literal.push_back('\'');
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            literal.push_back(c);
        literal.push_back(c);
    }
    literal.push_back('\'');
    return literal;
}

std::string psqlIdentifier(std::string_view value)
{
    std::string identifier = "\"";
    for (const char c : value) {
        // A quote inside is doubled so that it does not end the identifier: a"b becomes "a""b".
        if (c == '"')
            identifier.push_back(c);
        identifier.push_back(c);
    }
    identifier.push_back('"');
    return identifier;
}

}  // namespace zeltorav::oracle
