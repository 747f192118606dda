// psql's own commands, and the sqlite3 shell's that are not SQL*Plus's.
#include "oracle/language/SqlText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/session/Session.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace zeltorav::oracle {
namespace {

// psql's reading of a boolean variable's value: a unique prefix of on, off, true, false, yes or no, or 1 or 0.
std::optional<bool> booleanValue(const std::string& value)
{
    const std::string upper = sqltext::upperCase(value);
    const auto prefixOf = [&](std::string_view word, std::size_t shortest) {
        return upper.size() >= shortest && std::string_view(word).starts_with(upper);
    };
    if (upper == "1" || prefixOf("TRUE", 1) || prefixOf("YES", 1) || prefixOf("ON", 2))
        return true;
    if (upper == "0" || prefixOf("FALSE", 1) || prefixOf("NO", 1) || prefixOf("OFF", 2))
        return false;
    return std::nullopt;
}

// Of psql's variables only ON_ERROR_STOP changes what a script does here: on, a failed command ends the
// run, which then ends with exit status 3.
void setVariable(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::string_view arguments = command.sendText;
    const std::size_t blank = arguments.find(' ');
    const std::string name(arguments.substr(0, blank));
    const std::string value(blank == std::string_view::npos ? std::string_view() : arguments.substr(blank + 1));
    if (name != "ON_ERROR_STOP") {
        run.reportFailure(
            command, path,
            QStringLiteral("\\set %1 is not supported: only ON_ERROR_STOP is").arg(QString::fromStdString(name)));
        return;
    }
    const std::optional<bool> stop = booleanValue(value);
    if (!stop) {
        run.reportFailure(command, path,
                          QStringLiteral("unrecognized value \"%1\" for \"ON_ERROR_STOP\": Boolean expected")
                              .arg(QString::fromStdString(value)));
        return;
    }
    run.state.stopOnError = *stop;
}

// As in psql: from \restrict on, no client command runs but \unrestrict with the same key, so that data
// of a dump cannot smuggle one in.
void restrict(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (command.sendText.empty()) {
        run.reportFailure(command, path, QStringLiteral("\\restrict: missing required argument"));
        return;
    }
    run.state.restrictKey = command.sendText;
}

void unrestrict(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (!run.state.restrictKey) {
        run.reportFailure(command, path, QStringLiteral("\\unrestrict: not currently in restricted mode"));
        return;
    }
    if (command.sendText != *run.state.restrictKey) {
        run.reportFailure(command, path, QStringLiteral("\\unrestrict: wrong key"));
        return;
    }
    run.state.restrictKey.reset();
}

// psql's \connect to another database of the same server, as the same user; the work not committed on
// the one before is left to its logoff. A script that cannot reach the database stops there, as in psql.
void connectTo(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::string& name = command.sendText;
    if (name.empty() || name.find(' ') != std::string::npos || name == "-") {
        run.reportFailure(command, path,
                          QStringLiteral("\\connect with anything but a database name is not supported"));
        return;
    }
    try {
        run.session->logOnToDatabase(QString::fromStdString(name));
        run.defineLogonVariables();
    } catch (const std::runtime_error& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
        run.state.stopped = true;
    }
}

void echo(ScriptRun& run, const ScriptCommand& command, const std::string&)
{
    run.write(command.sendText);
}

void include(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.runInclude(command, path);
}

void notSupported(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.reportNotSupported(command, path);
}

constexpr std::array handlers{
    ClientHandler{Client::Include, include},   ClientHandler{Client::IncludeRelative, include},
    ClientHandler{Client::Echo, echo},         ClientHandler{Client::SetVariable, setVariable},
    ClientHandler{Client::Restrict, restrict}, ClientHandler{Client::Unrestrict, unrestrict},
    ClientHandler{Client::Connect, connectTo}, ClientHandler{Client::ShellNotSupported, notSupported},
};

}  // namespace

std::span<const ClientHandler> psqlHandlers()
{
    return handlers;
}

}  // namespace zeltorav::oracle
