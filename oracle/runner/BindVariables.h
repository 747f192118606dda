#pragma once

#include "oracle/language/ScriptDialect.h"

#include <QVariant>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zeltorav::oracle {

// SQL*Plus's bind variables: declared by VARIABLE, bound where a command names them as :name, shown by
// PRINT. Names are matched in any letter case.
class BindVariables {
public:
    struct Variable {
        std::string name;  // as declared
        std::string type;  // as SHOW and VARIABLE write it: "NUMBER", "VARCHAR2(30)"
        bool number = false;
        QVariant value;  // null until a command or "= value" sets it
    };

    bool empty() const { return variables_.empty(); }
    const std::vector<Variable>& all() const { return variables_; }
    // VARIABLE's argument: name type [= value]. A message when it is not of that form; the variable is then
    // left as it was.
    std::optional<std::string> declare(std::string_view argument);
    const Variable* find(std::string_view name) const;
    void assign(std::string_view name, const QVariant& value);
    // VARIABLE's listing, of all variables or of one.
    std::vector<std::string> listing() const;
    std::vector<std::string> listing(const Variable& variable) const;

    // The spellings of the declared variables that the command names as :name, outside its literals,
    // quoted names and comments; each once.
    std::vector<std::string> namedIn(std::string_view sql, Dialect dialect) const;

private:
    std::vector<Variable> variables_;
};

// PRINT's lines for one variable: its name as a heading over its value, as a query's column.
std::vector<QString> printedLines(const BindVariables::Variable& variable);

}  // namespace zeltorav::oracle
