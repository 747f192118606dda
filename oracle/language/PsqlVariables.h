#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// psql's variables, as \set, \unset, \gset and \getenv leave them, and how SQL text and backslash command
// arguments refer to them.
class PsqlVariables {
public:
    std::optional<std::string> value(std::string_view name) const;
    void set(std::string_view name, std::string value);
    void unset(std::string_view name);
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

    // What a reference that starts at text[0] == ':' stands for: :name the value as it is, :'name' a string
    // literal, :"name" an identifier, :{?name} TRUE or FALSE. length is what the reference takes of text; no
    // value when text holds no reference or names a variable that is not set (psql leaves it as written).
    struct Reference {
        std::size_t length = 0;
        std::optional<std::string> replacement;
    };
    Reference reference(std::string_view text) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// The bytes psql takes into a variable's name: ASCII letters, digits, '_' and every byte of a UTF-8 sequence.
bool isPsqlVariableCharacter(char c);
// psql's reading of a boolean value: a unique prefix of on, off, true, false, yes or no, or 1 or 0.
std::optional<bool> psqlBoolean(std::string_view value);
// As libpq's PQescapeLiteral and PQescapeIdentifier write a value.
std::string psqlLiteral(std::string_view value);
std::string psqlIdentifier(std::string_view value);

}  // namespace zeltorav::oracle
