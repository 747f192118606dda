#pragma once

#include <set>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// What SQL*Plus's substitution may do where a template's lines run, as the runner reads the lines before
// them and the lines themselves again and again, on every dialect: the characters that may start a
// variable, and the variables that may be defined (by their names in upper case).
struct SubstitutionScope {
    std::string prefixes = "&";
    std::set<std::string> defined{"_USER", "_CONNECT_IDENTIFIER", "_PRIVILEGE", "_DATE"};
    bool anyDefined = false;  // a variable may be defined whose name cannot be told

    bool mayBeDefined(std::string_view upperName) const;
    bool operator==(const SubstitutionScope&) const = default;
};

// Read by the runner's own splitter, continued lines and abbreviations included, each line substituted
// first with what the lines have defined; in lines, each placeholder stands as a placeholderMark. Where the
// prefix cannot be told (an include of a file the lines name, SET DEFINE with a variable of unknown value),
// every character SET DEFINE takes may be one; an include of an entry runs the entry's own script, which
// may do what any script does, and is taken for one that leaves substitution as it was.
// The texts hold lines, each followed by '\n'.
SubstitutionScope substitutionScopeOf(std::string_view linesBefore, std::string_view lines);

}  // namespace zeltorav::oracle
