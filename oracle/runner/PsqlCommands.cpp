// psql's own commands, and the sqlite3 shell's that are not SQL*Plus's.
#include "oracle/language/PsqlCopy.h"
#include "oracle/language/PsqlVariables.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/StatementKind.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/PsqlDescribe.h"
#include "oracle/runner/QueryPrinter.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/session/PostgresConnectionString.h"
#include "oracle/session/Session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace zeltorav::oracle {
namespace {

// Joins the arguments from index from onwards; a from at or past the end gives an empty string,
// which is how "\set name" gets its empty value.
std::string joinedArguments(const std::vector<std::string>& arguments, std::size_t from, const char* between)
{
    std::string text;
    for (std::size_t i = from; i < arguments.size(); ++i) {
        if (i > from)
            text += between;
        text += arguments[i];
    }
    return text;
}

bool isVariableName(std::string_view name)
{
    // The test for empty is needed because all_of is true of an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), isPsqlVariableCharacter);
}

// A \connect argument as psql reads it: "..." taken apart, a ';' at the end of an unquoted one left out.
std::string connectArgument(std::string argument)
{
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
        std::string inner;
        // Stops before the closing quote. A doubled quote inside stands for one: "a""b" in quotes
        // gives a"b, the second quote of the pair being stepped over.
        for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
            inner.push_back(argument[i]);
            if (argument[i] == '"' && argument[i + 1] == '"')
                ++i;
        }
        return inner;
    }
    // "sales;" and "sales;;" both give "sales"; inside quotes the semicolon belongs to the name
    // and has been kept above.
    while (!argument.empty() && argument.back() == ';')
        argument.pop_back();
    return argument;
}

// Tells a connection string from a plain database name: either keyword=value pairs, known by an
// equals sign anywhere, or a URI by its scheme.
bool isConnectionString(std::string_view argument)
{
    return argument.find('=') != std::string_view::npos || argument.starts_with("postgresql://")
           || argument.starts_with("postgres://");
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

// Ends restricted mode when the key is the very text \restrict was given. After a wrong key the
// stored one stays, and so does the restriction.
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

void include(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.runInclude(command, path);
}

void notSupported(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.reportNotSupported(command, path);
}

// Gives a word a place in psqlWords without doing anything; without its row, runPsql would report
// the word as not supported.
void noEffect(ScriptRun&, const ScriptCommand&, const std::string&) {}

// \set alone lists the variables; \set name sets it empty; the values after the name are joined as they are.
void psqlSet(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string>& arguments = command.arguments;
    if (arguments.empty()) {
        for (const auto& [name, value] : run.state.psqlVariables.all())
            run.write(QString::fromStdString(name + " = '" + value + "'"));
        return;
    }
    const std::string& name = arguments.front();
    if (!isVariableName(name)) {
        run.reportFailure(command, path,
                          QStringLiteral("\\set: invalid variable name: \"%1\"").arg(QString::fromStdString(name)));
        return;
    }
    // The values are joined with nothing between them, so "\set a b c" stores "bc".
    const std::string value = joinedArguments(arguments, 1, "");
    // The effect on the run comes first, and the variable is stored only if the value was
    // accepted. A refused value thus leaves the old one in place, and the list of variables agrees
    // with what the run does.
    if (applyPsqlVariable(run, command, path, name, value))
        run.state.psqlVariables.set(name, value);
}

void psqlUnset(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (command.arguments.empty()) {
        run.reportFailure(command, path, QStringLiteral("\\unset: missing required argument"));
        return;
    }
    const std::string& name = command.arguments.front();
    // No value asks for the run's starting behaviour, which applyPsqlVariable never refuses, so
    // the variable is then removed whether or not it is one of the special ones.
    if (applyPsqlVariable(run, command, path, name, std::nullopt))
        run.state.psqlVariables.unset(name);
}

// Serves \echo, \qecho and \warn alike: the arguments are written as one text with a single blank
// between them.
void psqlEcho(ScriptRun& run, const ScriptCommand& command, const std::string&)
{
    std::size_t from = 0;
    // -n leaves the line end out, which a line of the log cannot.
    if (command.sendText == "\\echo" && !command.arguments.empty() && command.arguments.front() == "-n")
        from = 1;
    run.write(QString::fromStdString(joinedArguments(command.arguments, from, " ")));
}

void psqlGetenv(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // The first argument is the psql variable to set, the second the environment variable to read.
    if (command.arguments.size() != 2) {
        run.reportFailure(command, path, QStringLiteral("\\getenv: missing required argument"));
        return;
    }
    // An environment variable that is not set is no failure: the psql variable keeps whatever it
    // had.
    if (const char* value = std::getenv(command.arguments[1].c_str()))
        run.state.psqlVariables.set(command.arguments[0], value);
}

// \connect [database [user [host [port]]]] with "-" for the one before, or one connection string; the work
// not committed on the connection before is left to its logoff. A script that cannot connect stops there,
// as in psql.
void psqlConnect(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    std::vector<std::string> arguments;
    for (const std::string& argument : command.arguments)
        arguments.push_back(connectArgument(argument));
    // The option is dropped whatever value it carries. It has to go before the arguments are
    // counted, or it would be taken for the database and push the user, host and port one place
    // along.
    if (!arguments.empty() && arguments.front().starts_with("-reuse-previous"))
        arguments.erase(arguments.begin());
    // The present logon is the starting point, so whatever the command does not give stays as it
    // is.
    QString user = run.session->username();
    QString database = run.session->database();
    if (arguments.size() == 1 && isConnectionString(arguments.front())) {
        const QString text = QString::fromStdString(arguments.front());
        // A URI is taken as it stands; keyword=value pairs get a prefix, so that "host=a dbname=b"
        // becomes "postgresql:host=a dbname=b".
        database = text.startsWith(QLatin1String("postgres")) ? text : QStringLiteral("postgresql:") + text;
        // A user named inside the string replaces the present one; otherwise the present user
        // stays.
        if (const QString named = postgresUserOf(database); !named.isEmpty())
            user = named;
    } else {
        // An argument left out and "-" mean the same: keep the present value. "\connect - bob"
        // therefore changes the user and nothing else.
        const auto given = [&](std::size_t i) { return i < arguments.size() && arguments[i] != "-"; };
        std::vector<std::pair<QString, QString>> settings;
        // Place 1, the user, is not among these because the logon takes it apart from the database
        // text.
        for (const auto& [i, keyword] : {std::pair{0, "dbname"}, std::pair{2, "host"}, std::pair{3, "port"}})
            if (given(i))
                settings.emplace_back(QString::fromLatin1(keyword), QString::fromStdString(arguments[i]));
        if (given(1))
            user = QString::fromStdString(arguments[1]);
        // Only the settings given are passed on, to be put into the present database text.
        database = postgresDatabaseWith(database, settings);
    }
    try {
        run.session->logOnAgainWithSamePassword(user, database);
        run.defineLogonVariables();
    } catch (const std::runtime_error& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
        run.state.stopped = true;
    }
}

void psqlPassword(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.reportFailure(command, path, QStringLiteral("\\password is not supported: a script never asks for a password"));
}

void psqlTiming(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // Without an argument the setting is switched to its opposite; with one it is set to that
    // value, so "\timing on" twice leaves it on.
    if (command.arguments.empty()) {
        run.state.timing = !run.state.timing;
    } else if (const std::optional<bool> on = psqlBoolean(command.arguments.front())) {
        run.state.timing = *on;
    } else {
        run.reportFailure(command, path,
                          QStringLiteral("unrecognized value \"%1\" for \"\\timing\": Boolean expected")
                              .arg(QString::fromStdString(command.arguments.front())));
        // Returns before the line below, since the setting has not changed and there is no new
        // state to tell.
        return;
    }
    run.writeOwn(std::string_view(run.state.timing ? "Timing is on." : "Timing is off."));
}

// \a, \t, \x, \f, \H and \C are \pset's shorthands: format, tuples_only, expanded, fieldsep, format html
// and title.
void psqlPrintOption(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string>& arguments = command.arguments;
    // Kept optional so that applyPset can tell an option without a value from one given an empty
    // string.
    const std::optional<std::string> first = arguments.empty() ? std::nullopt
                                                               : std::optional<std::string>(arguments.front());
    std::string option;
    std::optional<std::string> value = first;
    const std::string& word = command.sendText;
    if (word == "\\pset") {
        // \pset without arguments changes nothing and prints nothing here.
        if (!first)
            return;
        option = *first;
        // Words after the second are not looked at.
        value = arguments.size() > 1 ? std::optional<std::string>(arguments[1]) : std::nullopt;
    } else if (word == "\\a") {
        option = "format";
        // \a switches between the two formats, so the new value comes from the present state and
        // replaces any argument.
        value = run.state.psqlPrint.unaligned ? "aligned" : "unaligned";
    } else if (word == "\\t") {
        option = "tuples_only";
    } else if (word == "\\x") {
        option = "expanded";
    } else if (word == "\\f") {
        option = "fieldsep";
    } else if (word == "\\H") {
        option = "format";
        value = "html";
    } else {
        // \C is what remains: psqlWords sends no other word here than those tested above. A new
        // row for this function needs a branch of its own, or it would set the title.
        option = "title";
    }
    // applyPset changes psqlPrint itself and returns a text only when it refuses the option or
    // value.
    if (const std::optional<std::string> wrong = applyPset(run.state.psqlPrint, option, value))
        run.reportFailure(command, path, QString::fromStdString(*wrong));
}

// \d name describes one relation as DESCRIBE does; the others list what the catalogue holds.
void psqlDescribe(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (run.reportIfLoggedOff(command, path))
        return;
    // No argument gives an empty pattern. Semicolons at the end are cut off, as scripts often end
    // such a line like SQL.
    std::string pattern = command.arguments.empty() ? std::string() : command.arguments.front();
    while (pattern.ends_with(';'))
        pattern.pop_back();
    const std::string& word = command.sendText;
    try {
        // Only \d and \d+ can describe a relation, and only when the pattern names a single one.
        // Any other pattern, and the other words, go on to the listing query below.
        if ((word == "\\d" || word == "\\d+") && namesOneRelation(pattern)) {
            const std::optional<std::vector<ColumnDescription>> columns =
                run.session->describe(QString::fromStdString(pattern));
            // No value means there is no such relation, which is a failure of the command and not
            // an exception.
            if (!columns) {
                run.reportFailure(
                    command, path,
                    QStringLiteral("Did not find any relation named \"%1\".").arg(QString::fromStdString(pattern)));
                return;
            }
            for (const QString& line : describeLines(*columns))
                run.write(line);
            return;
        }
        // Built by hand because the command's own text is a backslash word and not SQL; execute
        // and the feedback line both need a kind, and a listing is a query.
        const SqlKind kind{SqlVerb::Select, {}, false};
        // The result is dereferenced without a test, so each word that psqlWords sends here needs
        // a query in psqlListingQuery. Whoever adds a \d word to the table has to add it there
        // too.
        QSqlQuery query = run.session->execute(*psqlListingQuery(word, pattern), kind);
        // The printer is given the password mask itself, and its finished lines go to writeOwn;
        // the lines of \d name above go to write.
        QueryPrinter printer(
            run.session->TrimStringFields, run.session->passwordMask(),
            [&run](const QString& line) { run.writeOwn(line); },
            run.state.psqlPrint.applied(queryLayoutOf(run.state.settings), false));
        const long long rowCount = printer.print(query);
        // Comes after printing, because the printer still fetches its rows from this query.
        run.session->finishCommand(query);
        run.writeFeedback(kind, rowCount);
    } catch (const CommandError& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// \o file: what the log gets goes to the file too, as SPOOL does; \o alone ends it.
void psqlOutput(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // The file before is closed first, whatever follows. A refused or unwritable new target
    // therefore leaves no spooling at all, not the old file still open.
    run.closeSpool(&command, path);
    if (command.arguments.empty())
        return;
    const std::string& file = command.arguments.front();
    if (file.starts_with('|')) {
        run.reportFailure(command, path,
                          QStringLiteral("\\o to a program is not supported: a script never starts programs"));
        return;
    }
    try {
        // The run's state owns the file while the sink holds a bare pointer to it. The sink is
        // told only once the file has been opened; a constructor that throws skips that step.
        run.state.spool = std::make_unique<SpoolFile>(file, SpoolFile::Mode::Replace);
        run.output.spoolTo(run.state.spool.get());
    } catch (const std::runtime_error& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// \copy with a file: the file's bytes go as they are, the rows come back one a line.
void psqlCopyFile(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // The whole of \copy's text comes as one argument; psqlCopyOf takes it apart into direction,
    // file and the SQL for the server, or gives a refusal to show.
    const PsqlCopy copy = psqlCopyOf(command.arguments.empty() ? std::string() : command.arguments.front());
    if (!copy.refusal.empty()) {
        run.reportFailure(command, path, QString::fromStdString(copy.refusal));
        return;
    }
    // Must come before the file is opened: opening it for output empties it, and without a session
    // there would be nothing to fill it again.
    if (run.reportIfLoggedOff(command, path))
        return;
    const bool from = copy.direction == PsqlCopy::Direction::From;
    // Binary in both directions, so that the platform does not change line ends on the way.
    std::fstream file(copy.file,
                      from ? std::ios::in | std::ios::binary : std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file) {
        run.reportFailure(
            command, path,
            QStringLiteral("%1: %2").arg(QString::fromStdString(copy.file), QString::fromUtf8(std::strerror(errno))));
        return;
    }
    // Hands over up to 65536 bytes a call and ends with false at an empty piece. A file of 100000
    // bytes gives 65536, then 34464, then nothing. The short second read sets the stream's fail
    // bit, but gcount still tells how many bytes came.
    const CopyInput input = [&](std::string& piece) {
        piece.resize(1 << 16);
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        piece.resize(static_cast<std::size_t>(file.gcount()));
        return !piece.empty();
    };
    // Rows arrive without a line end, so one is added to each.
    const auto rowOutput = [&](const QString& row) {
        const QByteArray bytes = row.toUtf8();
        file.write(bytes.constData(), bytes.size());
        file.put('\n');
    };
    const SqlKind kind = sqlKindOf(copy.sql, run.state.dialect);
    try {
        const long long rowCount = run.session->copy(copy.sql, kind, input, rowOutput);
        // Closing writes out what is still buffered, so a full disk may show only now. The test
        // has to follow it, and has to come before the commit and the feedback line.
        file.close();
        // Not tested when reading, where reaching the end of the file sets the fail bit in the
        // normal course.
        if (!from && file.fail())
            throw CommandError(copy.file + ": the file could not be written");
        if (run.autoCommit())
            run.session->commit();
        run.writeFeedback(kind, rowCount);
    } catch (const CommandError& error) {
        // The session first gets the message, to see whether the connection is gone; then the
        // failure is reported, and last the run reacts as its setting for SQL errors says.
        run.session->endIfConnectionLost(QString::fromUtf8(error.what()));
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
        run.reactTo(run.state.sqlError);
    }
}

// A backslash word and the function that carries it out. Several words may share a function, which
// then tells them apart by command.sendText.
struct PsqlWord {
    std::string_view word;
    void (*run)(ScriptRun& run, const ScriptCommand& command, const std::string& path);
};

// Words are compared exactly, case included: \c connects and \C sets the title. isPsqlCommandWord
// reads this table too, so a new row also changes which lines end the search for the data of a
// refused COPY.
constexpr std::array psqlWords{
    PsqlWord{"\\set", psqlSet},
    PsqlWord{"\\unset", psqlUnset},
    PsqlWord{"\\echo", psqlEcho},
    PsqlWord{"\\qecho", psqlEcho},
    PsqlWord{"\\warn", psqlEcho},
    PsqlWord{"\\getenv", psqlGetenv},
    PsqlWord{"\\c", psqlConnect},
    PsqlWord{"\\connect", psqlConnect},
    PsqlWord{"\\password", psqlPassword},
    PsqlWord{"\\timing", psqlTiming},
    PsqlWord{"\\copy", psqlCopyFile},
    PsqlWord{"\\pset", psqlPrintOption},
    PsqlWord{"\\a", psqlPrintOption},
    PsqlWord{"\\t", psqlPrintOption},
    PsqlWord{"\\x", psqlPrintOption},
    PsqlWord{"\\f", psqlPrintOption},
    PsqlWord{"\\H", psqlPrintOption},
    PsqlWord{"\\C", psqlPrintOption},
    PsqlWord{"\\o", psqlOutput},
    PsqlWord{"\\out", psqlOutput},
    PsqlWord{"\\d", psqlDescribe},
    PsqlWord{"\\d+", psqlDescribe},
    PsqlWord{"\\dt", psqlDescribe},
    PsqlWord{"\\dt+", psqlDescribe},
    PsqlWord{"\\di", psqlDescribe},
    PsqlWord{"\\di+", psqlDescribe},
    PsqlWord{"\\dv", psqlDescribe},
    PsqlWord{"\\dv+", psqlDescribe},
    PsqlWord{"\\df", psqlDescribe},
    PsqlWord{"\\df+", psqlDescribe},
    PsqlWord{"\\dn", psqlDescribe},
    PsqlWord{"\\dn+", psqlDescribe},
    // The splitter has done what these do; \\ parts backslash commands on a line.
    PsqlWord{"\\if", noEffect},
    PsqlWord{"\\elif", noEffect},
    PsqlWord{"\\else", noEffect},
    PsqlWord{"\\endif", noEffect},
    PsqlWord{"\\r", noEffect},
    PsqlWord{"\\reset", noEffect},
    PsqlWord{"\\\\", noEffect},
    PsqlWord{"\\bind", noEffect},
    PsqlWord{"\\g", noEffect},
    PsqlWord{"\\gx", noEffect},
    PsqlWord{"\\gset", noEffect},
};

// The other backslash commands, by their words.
void runPsql(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // The whole word must match, so \d+ needs its own row beside \d. A word without a row is
    // reported and not passed over in silence.
    for (const PsqlWord& word : psqlWords) {
        if (command.sendText == word.word) {
            word.run(run, command, path);
            return;
        }
    }
    run.reportNotSupported(command, path);
}

// One row for each kind of client command, not for each word: the words of psqlWords all come
// under Client::Psql. The rows leave beforeEcho and echoed at their defaults, so these commands
// are echoed with nothing done beforehand.
constexpr std::array handlers{
    ClientHandler{Client::Include, include},   ClientHandler{Client::IncludeRelative, include},
    ClientHandler{Client::Restrict, restrict}, ClientHandler{Client::Unrestrict, unrestrict},
    ClientHandler{Client::Psql, runPsql},      ClientHandler{Client::ShellNotSupported, notSupported},
};

}  // namespace

// The variables that change what psql does, with the same effect here where the runner has it: ON_ERROR_STOP
// ends the run at a failed command, AUTOCOMMIT commits after each, ECHO shows the commands or not, QUIET
// drops the feedback lines. ON_ERROR_ROLLBACK (a failed command always undoes only itself here) and
// VERBOSITY (the server's message is shown as it comes) are checked and change nothing. Unset, each is
// back to the run's start.
bool applyPsqlVariable(ScriptRun& run, const ScriptCommand& command, const std::string& path, const std::string& name,
                       const std::optional<std::string>& value)
{
    // Reads *value, so it may be called only where a value was given. It returns false for the
    // caller to pass on.
    const auto refuse = [&](const char* expected) {
        run.reportFailure(
            command, path,
            QStringLiteral("unrecognized value \"%1\" for \"%2\": %3")
                .arg(QString::fromStdString(*value), QString::fromStdString(name), QString::fromUtf8(expected)));
        return false;
    };
    // The value is put in upper case before comparing, so the words listed must be in upper case;
    // this too needs a value.
    const auto oneOf = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), sqltext::upperCase(*value)) != words.end();
    };
    // None both for an unset variable and for a text that is no Boolean; the tests of value &&
    // !truth below catch just the second.
    const std::optional<bool> truth = value ? psqlBoolean(*value) : std::nullopt;
    if (name == "ON_ERROR_STOP") {
        if (value && !truth)
            return refuse("Boolean expected");
        // Unset goes back to the option the run was started with, which need not be off.
        run.state.stopOnError = value ? *truth : run.options.ExitOnError;
    } else if (name == "AUTOCOMMIT") {
        if (value && !truth)
            return refuse("Boolean expected");
        // Unset stores none and not false, which keeps "not said" apart from "off".
        run.state.autoCommit = truth;
    } else if (name == "QUIET") {
        if (value && !truth)
            return refuse("Boolean expected");
        // On sets the feedback to 0. Off and unset give the default of fresh settings, not a value
        // the script may have set earlier.
        run.state.settings.feedback = truth.value_or(false) ? 0 : SqlPlusSettings{}.feedback;
    } else if (name == "ON_ERROR_ROLLBACK") {
        if (value && !truth && !oneOf({"INTERACTIVE"}))
            return refuse("Boolean expected");
    } else if (name == "ECHO") {
        if (value && !oneOf({"NONE", "ERRORS", "QUERIES", "ALL"}))
            return refuse("Available values are: none, errors, queries, all.");
        // Echo is a plain switch here: QUERIES and ALL turn it on, NONE and ERRORS off, and unset
        // turns it on.
        run.state.settings.echo = !value || oneOf({"QUERIES", "ALL"});
    } else if (name == "VERBOSITY") {
        if (value && !oneOf({"DEFAULT", "VERBOSE", "TERSE", "SQLSTATE"}))
            return refuse("Available values are: default, verbose, terse, sqlstate.");
    }
    // A name with no branch above is an ordinary variable and takes any value.
    return true;
}

// Looks in both tables: the words runPsql carries out, and the rows of psqlCommands by word or
// alias, which covers commands that have a kind of their own.
bool isPsqlCommandWord(std::string_view word)
{
    return std::any_of(psqlWords.begin(), psqlWords.end(), [&](const PsqlWord& row) { return row.word == word; })
           || std::any_of(psqlCommands.begin(), psqlCommands.end(),
                          [&](const ClientCommandRow& row) { return row.word == word || row.alias == word; });
}

std::span<const ClientHandler> psqlHandlers()
{
    // The array has static storage, so the span stays valid after the return.
    return handlers;
}

}  // namespace zeltorav::oracle
