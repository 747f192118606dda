#include "oracle/runner/BindVariables.h"

#include "common/AsciiCase.h"
#include "oracle/language/SqlText.h"

#include <algorithm>
#include <regex>

namespace zeltorav::oracle {
namespace {

bool isNameCharacter(char c)
{
    return isAsciiAlphanumeric(c) || c == '_';
}

bool sameName(std::string_view a, std::string_view b)
{
    return sqltext::upperCase(a) == sqltext::upperCase(b);
}

// The position after the quoted text or comment that starts at `at`, or `at` when none starts there.
std::size_t skipQuoted(std::string_view sql, std::size_t at, Dialect dialect)
{
    const auto after = [&](std::string_view end, std::size_t from) {
        const std::size_t found = sql.find(end, from);
        return found == std::string_view::npos ? sql.size() : found + end.size();
    };
    switch (sql[at]) {
    case '\'': return after("'", at + 1);
    case '"': return after("\"", at + 1);
    case '-': return sql.compare(at, 2, "--") == 0 ? after("\n", at) : at;
    case '/': return sql.compare(at, 2, "/*") == 0 ? after("*/", at + 2) : at;
    case '$': {
        if (dialect != Dialect::Psql)
            return at;
        const std::size_t close = sql.find('$', at + 1);
        if (close == std::string_view::npos || !std::all_of(sql.begin() + at + 1, sql.begin() + close, isNameCharacter))
            return at;
        return after(sql.substr(at, close - at + 1), close + 1);
    }
    default: return at;
    }
}

}  // namespace

std::optional<std::string> BindVariables::declare(std::string_view argument)
{
    static const std::regex form(
        R"(^\s*([A-Za-z][A-Za-z0-9_]*)\s+([A-Za-z_0-9]+)\s*(\(\s*(\d+)\s*(CHAR|BYTE)?\s*\))?\s*(=\s*(.*?))?\s*$)",
        std::regex::icase);
    std::cmatch match;
    if (!std::regex_match(argument.data(), argument.data() + argument.size(), match, form))
        return "VARIABLE takes a name and a type, then = and a value if you like: VARIABLE total NUMBER = 0.";
    Variable variable;
    variable.name = match[1];
    const std::string type = sqltext::upperCase(match[2].str());
    const bool sized = match[3].matched;
    const std::string size = match[4];
    static const std::vector<std::string> numbers = {"NUMBER", "BINARY_FLOAT", "BINARY_DOUBLE"};
    static const std::vector<std::string> texts = {"CHAR", "NCHAR", "VARCHAR2", "NVARCHAR2"};
    static const std::vector<std::string> lobs = {"CLOB", "NCLOB"};
    const auto in = [&](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), type) != list.end();
    };
    if (in(numbers) && !sized) {
        variable.number = true;
        variable.type = type;
    } else if (in(texts)) {
        if (!sized && (type == "VARCHAR2" || type == "NVARCHAR2"))
            return "VARIABLE " + variable.name + " " + type + " needs a length: " + type + "(n).";
        variable.type = type + "(" + (sized ? size : "1") + ")";
    } else if (in(lobs) && !sized) {
        variable.type = type;
    } else {
        return "VARIABLE " + variable.name + " " + match[2].str()
               + (sized ? match[3].str() : std::string())
               + ": the types here are NUMBER, BINARY_FLOAT, BINARY_DOUBLE, CHAR, NCHAR, VARCHAR2, NVARCHAR2, "
                 "CLOB and NCLOB.";
    }
    variable.value = variable.number ? QVariant(QMetaType::fromType<double>())
                                     : QVariant(QMetaType::fromType<QString>());
    if (match[6].matched) {
        const std::string value = match[7];
        if (variable.number) {
            bool ok = false;
            const double number = QString::fromStdString(value).toDouble(&ok);
            if (!ok)
                return "VARIABLE " + variable.name + " takes a number, not " + value + ".";
            variable.value = number;
        } else {
            if (value.size() < 2 || value.front() != '\'' || value.back() != '\'')
                return "VARIABLE " + variable.name + " takes a text in single quotes, not " + value + ".";
            QString text = QString::fromStdString(value.substr(1, value.size() - 2));
            variable.value = text.replace(QStringLiteral("''"), QStringLiteral("'"));
        }
    }
    const auto same = std::find_if(variables_.begin(), variables_.end(),
                                   [&](const Variable& known) { return sameName(known.name, variable.name); });
    if (same != variables_.end())
        *same = std::move(variable);
    else
        variables_.push_back(std::move(variable));
    return std::nullopt;
}

const BindVariables::Variable* BindVariables::find(std::string_view name) const
{
    const auto found = std::find_if(variables_.begin(), variables_.end(),
                                    [&](const Variable& variable) { return sameName(variable.name, name); });
    return found == variables_.end() ? nullptr : &*found;
}

void BindVariables::assign(std::string_view name, const QVariant& value)
{
    for (Variable& variable : variables_)
        if (sameName(variable.name, name))
            variable.value = value;
}

std::vector<std::string> BindVariables::listing() const
{
    std::vector<std::string> lines;
    for (const Variable& variable : variables_) {
        if (!lines.empty())
            lines.emplace_back();
        for (std::string& line : listing(variable))
            lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> BindVariables::listing(const Variable& variable) const
{
    return {"variable   " + variable.name, "datatype   " + variable.type};
}

std::vector<std::string> BindVariables::namedIn(std::string_view sql, Dialect dialect) const
{
    std::vector<std::string> spellings;
    for (std::size_t at = 0; at < sql.size();) {
        const std::size_t skipped = skipQuoted(sql, at, dialect);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        // "::" is PostgreSQL's cast, ":=" an assignment.
        if (sql[at] == ':' && at + 1 < sql.size() && sql[at + 1] == ':') {
            at += 2;
            continue;
        }
        if (sql[at] != ':' || (at > 0 && isNameCharacter(sql[at - 1]))) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < sql.size() && isNameCharacter(sql[end]))
            ++end;
        const std::string spelling(sql.substr(at + 1, end - at - 1));
        if (!spelling.empty() && find(spelling)
            && std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
            spellings.push_back(spelling);
        at = end;
    }
    return spellings;
}

std::vector<QString> printedLines(const BindVariables::Variable& variable)
{
    const QString heading = QString::fromStdString(sqltext::upperCase(variable.name));
    const QString value = variable.value.isNull() ? QString() : variable.value.toString();
    const qsizetype width = std::max(heading.size(), value.size());
    const auto aligned = [&](const QString& text) {
        return variable.number ? text.rightJustified(width) : text.leftJustified(width);
    };
    QString valueLine = aligned(value);
    while (valueLine.endsWith(u' '))
        valueLine.chop(1);
    QString headingLine = aligned(heading);
    while (headingLine.endsWith(u' '))
        headingLine.chop(1);
    return {headingLine, QString(width, u'-'), valueLine};
}

}  // namespace zeltorav::oracle
