#include "oracle/runner/CatalogueText.h"

#include "oracle/language/SqlText.h"

#include <algorithm>
#include <array>

namespace zeltorav::oracle {
namespace {

QString row(const std::vector<QString>& cells, const std::vector<qsizetype>& widths)
{
    QString text;
    for (std::size_t i = 0; i < cells.size(); ++i)
        text += u' ' + (i + 1 < cells.size() ? cells[i].leftJustified(widths[i]) : cells[i]);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

}  // namespace

std::vector<QString> describeLines(const std::vector<ColumnDescription>& columns)
{
    const QString notNull = QStringLiteral("NOT NULL");
    std::vector<qsizetype> widths = {QStringLiteral("Name").size(), notNull.size(), QStringLiteral("Type").size()};
    for (const ColumnDescription& column : columns) {
        widths[0] = std::max(widths[0], column.name.size());
        widths[2] = std::max(widths[2], column.type.size());
    }
    std::vector<QString> lines = {
        row({QStringLiteral("Name"), QStringLiteral("Null?"), QStringLiteral("Type")}, widths),
        row({QString(widths[0], u'-'), QString(widths[1], u'-'), QString(widths[2], u'-')}, widths)};
    for (const ColumnDescription& column : columns)
        lines.push_back(row({column.name, column.notNull ? notNull : QString(), column.type}, widths));
    return lines;
}

std::vector<QString> compileErrorLines(const QString& type, const QString& name,
                                       const std::vector<CompileError>& errors)
{
    if (errors.empty())
        return {QStringLiteral("No errors.")};
    std::vector<QString> lines = {QStringLiteral("Errors for %1 %2:").arg(type, name), QString()};
    std::vector<QString> places;
    qsizetype width = QStringLiteral("LINE/COL").size();
    for (const CompileError& error : errors) {
        places.push_back(QStringLiteral("%1/%2").arg(error.line).arg(error.position));
        width = std::max(width, places.back().size());
    }
    lines.push_back(QStringLiteral("LINE/COL").leftJustified(width) + QStringLiteral(" ERROR"));
    lines.push_back(QString(width, u'-') + u' ' + QString(60, u'-'));
    for (std::size_t i = 0; i < errors.size(); ++i)
        lines.push_back(places[i].leftJustified(width) + u' ' + errors[i].text);
    return lines;
}

std::pair<std::string, std::string> storedObjectOf(const std::string& sendText, const std::string& objectWords)
{
    static const std::array<std::string_view, 8> compiled = {"PROCEDURE", "FUNCTION",  "PACKAGE", "PACKAGE BODY",
                                                             "TYPE",      "TYPE BODY", "TRIGGER", "VIEW"};
    if (std::find(compiled.begin(), compiled.end(), objectWords) == compiled.end())
        return {};
    const std::string lastObjectWord = objectWords.substr(objectWords.rfind(' ') + 1);
    // The name is the word after the object words: up to a blank or '(' outside double quotes.
    const std::string upper = sqltext::upperCase(sendText);
    std::size_t at = 0;
    while (at < upper.size()) {
        while (at < upper.size() && sqltext::isBlank(upper[at]))
            ++at;
        std::size_t end = at;
        while (end < upper.size() && !sqltext::isBlank(upper[end]))
            ++end;
        const bool found = upper.compare(at, end - at, lastObjectWord) == 0;
        at = end;
        if (!found)
            continue;
        while (at < sendText.size() && sqltext::isBlank(sendText[at]))
            ++at;
        std::string name;
        bool quoted = false;
        for (; at < sendText.size(); ++at) {
            const char c = sendText[at];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (sqltext::isBlank(c) || c == '(' || c == ';'))
                break;
            name.push_back(c);
        }
        return {objectWords, name};
    }
    return {};
}

}  // namespace zeltorav::oracle
