#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/runner/QueryPrinter.h"
#include "oracle/runner/ScriptInput.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/session/Session.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

// The runner's SQL*Plus substitution variables: SET DEFINE, DEFINE, UNDEFINE, ACCEPT and COLUMN NEW_VALUE.
namespace zeltorav::oracle {

// SQL*Plus's own variables of the logon, which install scripts name: who, where, since when. The database
// text goes without its passwords, as everything shown does.
void TOracleScript::defineLogonVariables()
{
    variables_.define("_USER", session_->username().toStdString());
    variables_.define("_CONNECT_IDENTIFIER", databaseWithoutPassword(session_->database()).trimmed().toStdString());
    variables_.define("_PRIVILEGE", std::string());
    variables_.define("_DATE",
                      QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")).toUpper().toStdString());
}

void TOracleScript::setDefine(const ScriptCommand& command, const std::string& path)
{
    if (!variables_.setDefine(command.sendText))
        reportFailure(
            command, path,
            QStringLiteral("SET DEFINE takes ON, OFF or one character that is no letter, digit, blank or quote"));
}

// DEFINE alone lists the variables, DEFINE name shows one, DEFINE name = text sets it.
void TOracleScript::define(const ScriptCommand& command, const std::string& path)
{
    const std::optional<DefineArguments> arguments = defineArgumentsOf(command.sendText);
    const std::string name = arguments ? variableName(arguments->name) : std::string();
    if (!arguments || (name.empty() && !arguments->name.empty())) {
        reportFailure(command, path,
                      QStringLiteral("DEFINE takes a name of letters, digits and '_', and = with its text"));
        return;
    }
    if (name.empty()) {
        for (const std::string& line : variables_.listing())
            write(line);
        return;
    }
    if (arguments->value) {
        variables_.define(name, *arguments->value);
        return;
    }
    if (const std::optional<std::string> value = variables_.valueOf(name))
        write(SubstitutionVariables::listingOf(name, *value));
    else
        writeOwn("symbol " + name + " is UNDEFINED");
}

void TOracleScript::undefine(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> names = argumentWords(command.sendText, Quoting::SqlPlusValues);
    if (names.empty()) {
        reportFailure(command, path, QStringLiteral("UNDEFINE needs the names of the variables"));
        return;
    }
    for (const std::string& name : names)
        variables_.undefine(variableName(name));
}

// The answer comes from whoever the run was given to ask; with nobody to ask, the DEFAULT stands for it.
void TOracleScript::accept(const ScriptCommand& command, const std::string& path)
{
    std::string error;
    const std::optional<AcceptArguments> arguments = acceptArgumentsOf(command.sendText, error);
    const std::string name = arguments ? variableName(arguments->name) : std::string();
    if (!arguments || name.empty()) {
        reportFailure(command, path,
                      QString::fromStdString(arguments ? "ACCEPT takes a name of letters, digits and '_'" : error));
        return;
    }
    const std::string prompt = arguments->prompt     ? *arguments->prompt
                               : arguments->noPrompt ? std::string()
                                                     : "Enter value for " + name + ": ";
    std::optional<std::string> answer = input_ ? input_->accept(prompt, arguments->hidden) : std::nullopt;
    if ((!answer || answer->empty()) && arguments->defaultValue)
        answer = arguments->defaultValue;
    if (!answer) {
        reportFailure(
            command, path,
            QStringLiteral("ACCEPT %1: no answer, and no DEFAULT to stand for one").arg(QString::fromStdString(name)));
        return;
    }
    // A hidden answer is a secret of the run: blanked wherever it would be shown.
    if (arguments->hidden)
        output_.addSecret(QString::fromStdString(*answer));
    variables_.define(name, *answer);
}

// Of COLUMN's options only NEW_VALUE changes what a script does; the others lay out a report.
void TOracleScript::column(const ScriptCommand& command)
{
    const std::optional<NewValue> newValue = newValueOf(command.sendText);
    if (!newValue)
        return;
    const std::string columnName = sqltext::upperCase(newValue->column);
    std::erase_if(newValues_, [&](const auto& entry) { return entry.first == columnName; });
    newValues_.emplace_back(columnName, variableName(newValue->variable));
}

void TOracleScript::takeNewValues(const QueryPrinter& printer)
{
    if (printer.lastRow().isEmpty())
        return;
    for (const auto& [columnName, variable] : newValues_) {
        for (qsizetype i = 0; i < printer.columnNames().size(); ++i) {
            if (printer.columnNames()[i].toUpper().toStdString() == columnName && !variable.empty())
                variables_.define(variable, printer.lastRow()[i].toStdString());
        }
    }
}

}  // namespace zeltorav::oracle
