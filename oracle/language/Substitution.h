#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// What SET DEFINE has made of SQL*Plus's substitution: off, or on with the character that starts a variable.
struct DefineSetting {
    bool on = true;
    char prefix = '&';

    bool operator==(const DefineSetting&) const = default;
};

// Whether SET's arguments are SET DEF[INE] ...
bool setsDefine(std::string_view setArguments);
// The setting of SET DEF[INE] {ON|OFF|c}; ON brings '&' back; nothing when the argument is none of these
// (c is one character, no letter, digit, blank or quote, quoted or not).
std::optional<DefineSetting> defineSettingOf(std::string_view setArguments);

// The bytes a substitution variable's name is made of: letters, digits, '_', '$', '#' and bytes beyond ASCII.
bool continuesVariableName(char c);

// The value of a variable (by its name in upper case), for &&name also to be kept; nothing leaves the text
// as written.
using VariableValue = std::function<std::optional<std::string>(const std::string& name, bool keep)>;

// The line with each prefix+name and prefix+prefix+name replaced by the variable's value, as SQL*Plus does
// before it reads the line; a '.' right after a replaced name goes with it. A prefix that no name follows
// stays, and so does a variable that valueOf leaves undefined. Values are not read again.
std::string substituted(std::string_view line, char prefix, const VariableValue& valueOf);

}  // namespace zeltorav::oracle
