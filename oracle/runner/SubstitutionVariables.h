#pragma once

#include "oracle/language/Substitution.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

class ScriptInput;

// SQL*Plus's substitution variables of one run: DEFINE, UNDEFINE, SET DEFINE, the parameters of @ and
// START, and the replacing of &name in the lines read. Names are kept in upper case, as SQL*Plus compares them.
class SubstitutionVariables {
public:
    // input: asked for variables the script has not defined, when askForUndefined; nullptr never asks.
    void reset(ScriptInput* input, bool askForUndefined);

    // The line as SQL*Plus reads it with the variables in force.
    std::string substitutedLine(std::string_view line);

    void define(const std::string& name, std::string value);
    void undefine(const std::string& name);
    std::optional<std::string> valueOf(const std::string& name) const;
    // DEFINE's listing: each variable as DEFINE NAME = "value" (CHAR), in name order.
    std::vector<std::string> listing() const;
    static std::string listingOf(const std::string& name, const std::string& value);

    // Carries out SET DEF[INE] ...; false when the argument is none SQL*Plus takes.
    bool setDefine(std::string_view setArguments);

private:
    std::map<std::string, std::string> values_;
    DefineSetting setting_;
    ScriptInput* input_ = nullptr;
};

// The name of a variable as SQL*Plus keeps it: upper case; empty when it holds a byte no name may hold.
std::string variableName(std::string_view text);

}  // namespace zeltorav::oracle
