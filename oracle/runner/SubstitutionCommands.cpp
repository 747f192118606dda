#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/ScriptInput.h"
#include "oracle/runner/ScriptRun.h"

#include <algorithm>
#include <array>

// SQL*Plus's substitution variables: DEFINE, UNDEFINE, ACCEPT and COLUMN NEW_VALUE.
namespace zeltorav::oracle {
namespace {

// DEFINE alone lists the variables, DEFINE name shows one, DEFINE name = text sets it.
void define(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::optional<DefineArguments> arguments = defineArgumentsOf(command.sendText);
    const std::string name = arguments ? variableName(arguments->name) : std::string();
    if (!arguments || (name.empty() && !arguments->name.empty())) {
        run.reportFailure(command, path,
                          QStringLiteral("DEFINE takes a name of letters, digits and '_', and = with its text"));
        return;
    }
    if (name.empty()) {
        for (const std::string& line : run.variables.listing())
            run.write(line);
        return;
    }
    if (arguments->value) {
        run.variables.define(name, *arguments->value);
        return;
    }
    if (const std::optional<std::string> value = run.variables.valueOf(name))
        run.write(SubstitutionVariables::listingOf(name, *value));
    else
        run.writeOwn("symbol " + name + " is UNDEFINED");
}

void undefine(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> names = argumentWords(command.sendText, Quoting::SqlPlusValues);
    if (names.empty()) {
        run.reportFailure(command, path, QStringLiteral("UNDEFINE needs the names of the variables"));
        return;
    }
    for (const std::string& name : names)
        run.variables.undefine(variableName(name));
}

// The answer comes from whoever the run was given to ask; with nobody to ask, the DEFAULT stands for it.
void accept(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    std::string error;
    const std::optional<AcceptArguments> arguments = acceptArgumentsOf(command.sendText, error);
    const std::string name = arguments ? variableName(arguments->name) : std::string();
    if (!arguments || name.empty()) {
        run.reportFailure(command, path,
                          QString::fromStdString(arguments ? "ACCEPT takes a name of letters, digits and '_'" : error));
        return;
    }
    const std::string prompt = arguments->prompt     ? *arguments->prompt
                               : arguments->noPrompt ? std::string()
                                                     : "Enter value for " + name + ": ";
    std::optional<std::string> answer = run.input ? run.input->accept(prompt, arguments->hidden) : std::nullopt;
    if ((!answer || answer->empty()) && arguments->defaultValue)
        answer = arguments->defaultValue;
    if (!answer) {
        run.reportFailure(
            command, path,
            QStringLiteral("ACCEPT %1: no answer, and no DEFAULT to stand for one").arg(QString::fromStdString(name)));
        return;
    }
    // A hidden answer is a secret of the run: blanked wherever it would be shown.
    if (arguments->hidden)
        run.output.addSecret(QString::fromStdString(*answer));
    run.variables.define(name, *answer);
}

// Of COLUMN's options only NEW_VALUE changes what a script does; the others lay out a report.
void column(ScriptRun& run, const ScriptCommand& command, const std::string&)
{
    const std::optional<NewValue> newValue = newValueOf(command.sendText);
    if (!newValue)
        return;
    const std::string columnName = sqltext::upperCase(newValue->column);
    std::erase_if(run.state.newValues, [&](const auto& entry) { return entry.first == columnName; });
    run.state.newValues.emplace_back(columnName, variableName(newValue->variable));
}

constexpr std::array handlers{
    ClientHandler{Client::Define, define},
    ClientHandler{Client::Undefine, undefine},
    ClientHandler{Client::Accept, accept},
    ClientHandler{Client::Column, column},
};

}  // namespace

std::span<const ClientHandler> substitutionHandlers()
{
    return handlers;
}

}  // namespace zeltorav::oracle
