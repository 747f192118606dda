#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// DEF[INE] [name [= text]].
struct DefineArguments {
    std::string name;                  // as written; empty: list every variable
    std::optional<std::string> value;  // absent: show the variable
};
// Nothing when the arguments are no DEFINE SQL*Plus takes.
std::optional<DefineArguments> defineArgumentsOf(std::string_view arguments);

// ACC[EPT] name [NUM[BER]|CHAR|DATE|BINARY_FLOAT|BINARY_DOUBLE] [FOR[MAT] f] [DEF[AULT] d]
// [PROMPT text|NOPR[OMPT]] [HIDE].
struct AcceptArguments {
    std::string name;
    std::optional<std::string> defaultValue;
    std::optional<std::string> prompt;  // absent: "Enter value for name: " unless NOPROMPT
    bool noPrompt = false;
    bool hidden = false;
};
// Nothing when a word is none that ACCEPT takes; error says which.
std::optional<AcceptArguments> acceptArgumentsOf(std::string_view arguments, std::string& error);

// COL[UMN] name ... NEW_V[ALUE] variable ...: the column and the variable, when NEW_VALUE is among the options.
struct NewValue {
    std::string column;
    std::string variable;
};
std::optional<NewValue> newValueOf(std::string_view arguments);

// SQL*Plus's keyword abbreviations: word, in any letter case, is keyword cut down to no fewer than shortest letters.
bool abbreviatesKeyword(std::string_view word, std::string_view keyword, std::size_t shortest);

}  // namespace zeltorav::oracle
