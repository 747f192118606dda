#include "oracle/language/PsqlCopy.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/StatementKind.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/FeedbackText.h"
#include "oracle/runner/PsqlDescribe.h"
#include "oracle/runner/QueryPrinter.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"

#include <QSqlRecord>
#include <QUrl>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace zeltorav::oracle {
namespace {

// Joins the arguments from index from on: {"x", "a", "b"} from 1 with " " gives "a b". A from past
// the end gives an empty text.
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
    // The size is checked so that a lone quote does not count as both the opening and the closing
    // one.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
        std::string inner;
        for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
            inner.push_back(argument[i]);
            // A doubled quote inside stands for one: "a""b" with its outer quotes becomes a"b, the
            // second of the pair being stepped over.
            if (argument[i] == '"' && argument[i + 1] == '"')
                ++i;
        }
        return inner;
    }
    while (!argument.empty() && argument.back() == ';')
        argument.pop_back();
    return argument;
}

// Any '=' is enough, so a single argument such as a=b is read as a connection string and not as a
// database name.
bool isConnectionString(std::string_view argument)
{
    return argument.find('=') != std::string_view::npos || argument.starts_with("postgresql://")
           || argument.starts_with("postgres://");
}

// A keyword=value connection string as the session's URI; a URI as it is.
QUrl connectionUrl(std::string_view argument, const QUrl& current)
{
    // Only an argument that starts with postgres and holds "://" is returned as a URI. The empty
    // branch sends the others to the pairs below, and so does a postgres... argument without
    // "://".
    if (!argument.starts_with("postgres"))
        ;
    else if (argument.find("://") != std::string_view::npos)
        return QUrl(QString::fromStdString(std::string(argument)), QUrl::StrictMode);
    // Starting from the current URL keeps what the string does not name: "host=db2" changes the
    // host and leaves port and database as they are.
    QUrl url = current;
    for (const QString& pair : QString::fromStdString(std::string(argument)).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = pair.left(equals);
        QString value = pair.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        // Keys other than these four are passed over without a message. DecodedMode takes a '%' in
        // the database name as a plain character.
        if (key == u"dbname")
            url.setPath(u'/' + value, QUrl::DecodedMode);
        else if (key == u"host")
            url.setHost(value);
        else if (key == u"port")
            url.setPort(value.toInt());
        else if (key == u"user")
            url.setUserName(value);
    }
    return url;
}

}  // namespace

void TOracleScript::runPsql(const ScriptCommand& command, const std::string& path)
{
    using Handler = void (TOracleScript::*)(const ScriptCommand&, const std::string&);
    // The size has to match the list: one entry too many does not compile, and one too few leaves
    // an empty word with a null handler at the end.
    static const std::array<std::pair<std::string_view, Handler>, 43> handlers{{
        {"\\set", &TOracleScript::psqlSet},
        {"\\unset", &TOracleScript::psqlUnset},
        {"\\echo", &TOracleScript::psqlEcho},
        {"\\qecho", &TOracleScript::psqlEcho},
        {"\\warn", &TOracleScript::psqlEcho},
        {"\\getenv", &TOracleScript::psqlGetenv},
        {"\\c", &TOracleScript::psqlConnect},
        {"\\connect", &TOracleScript::psqlConnect},
        {"\\password", &TOracleScript::psqlPassword},
        {"\\timing", &TOracleScript::psqlTiming},
        {"\\copy", &TOracleScript::psqlCopyFile},
        {"\\pset", &TOracleScript::psqlPrintOption},
        {"\\a", &TOracleScript::psqlPrintOption},
        {"\\t", &TOracleScript::psqlPrintOption},
        {"\\x", &TOracleScript::psqlPrintOption},
        {"\\f", &TOracleScript::psqlPrintOption},
        {"\\H", &TOracleScript::psqlPrintOption},
        {"\\C", &TOracleScript::psqlPrintOption},
        {"\\o", &TOracleScript::psqlOutput},
        {"\\d", &TOracleScript::psqlDescribe},
        {"\\d+", &TOracleScript::psqlDescribe},
        {"\\dt", &TOracleScript::psqlDescribe},
        {"\\dt+", &TOracleScript::psqlDescribe},
        {"\\di", &TOracleScript::psqlDescribe},
        {"\\di+", &TOracleScript::psqlDescribe},
        {"\\dv", &TOracleScript::psqlDescribe},
        {"\\dv+", &TOracleScript::psqlDescribe},
        {"\\df", &TOracleScript::psqlDescribe},
        {"\\df+", &TOracleScript::psqlDescribe},
        {"\\dn", &TOracleScript::psqlDescribe},
        {"\\dn+", &TOracleScript::psqlDescribe},
        {"\\out", &TOracleScript::psqlOutput},
        // The splitter has done what these do.
        {"\\if", &TOracleScript::psqlNoEffect},
        {"\\elif", &TOracleScript::psqlNoEffect},
        {"\\else", &TOracleScript::psqlNoEffect},
        {"\\endif", &TOracleScript::psqlNoEffect},
        {"\\r", &TOracleScript::psqlNoEffect},
        {"\\reset", &TOracleScript::psqlNoEffect},
        // The separator between backslash commands on a line.
        {"\\\\", &TOracleScript::psqlNoEffect},
        {"\\bind", &TOracleScript::psqlNoEffect},
        {"\\g", &TOracleScript::psqlNoEffect},
        {"\\gx", &TOracleScript::psqlNoEffect},
        {"\\gset", &TOracleScript::psqlNoEffect},
    }};
    for (const auto& [word, handler] : handlers) {
        // The comparison minds case, which keeps \c (connect) apart from \C (title).
        if (command.sendText == word) {
            (this->*handler)(command, path);
            return;
        }
    }
    reportFailure(command, path, QString::fromStdString(command.sendText) + QStringLiteral(" is not supported"));
}

void TOracleScript::psqlNoEffect(const ScriptCommand&, const std::string&) {}

// \set alone lists the variables; \set name sets it empty; the values after the name are joined as they are.
void TOracleScript::psqlSet(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string>& arguments = command.arguments;
    if (arguments.empty()) {
        for (const auto& [name, value] : psqlVariables_.all())
            write(QString::fromStdString(name + " = '" + value + "'"));
        return;
    }
    const std::string& name = arguments.front();
    if (!isVariableName(name)) {
        reportFailure(command, path,
                      QStringLiteral("\\set: invalid variable name: \"%1\"").arg(QString::fromStdString(name)));
        return;
    }
    // The name is left out and nothing is put between the rest: \set greeting Hello World stores
    // HelloWorld.
    const std::string value = joinedArguments(arguments, 1, "");
    // The effect comes before the store. A refused value, such as \set AUTOCOMMIT maybe, changes
    // neither the run nor the variable, so the two stay in step.
    if (applySpecialVariable(command, path, name, value))
        psqlVariables_.set(name, value);
}

void TOracleScript::psqlUnset(const ScriptCommand& command, const std::string& path)
{
    if (command.arguments.empty()) {
        reportFailure(command, path, QStringLiteral("\\unset: missing required argument"));
        return;
    }
    const std::string& name = command.arguments.front();
    // Without a value applySpecialVariable refuses nothing and only restores the default, so the
    // variable is removed in every case.
    if (applySpecialVariable(command, path, name, std::nullopt))
        psqlVariables_.unset(name);
}

// The variables that change what psql does, with the same effect here where the runner has it: ON_ERROR_STOP
// ends the run at a failed command, AUTOCOMMIT commits after each, ECHO shows the commands or not, QUIET
// drops the feedback lines. ON_ERROR_ROLLBACK (a failed command always undoes only itself here) and
// VERBOSITY (the server's message is shown as it comes) are checked and change nothing. Unset, each is
// back to the run's start.
bool TOracleScript::applySpecialVariable(const ScriptCommand& command, const std::string& path, const std::string& name,
                                         const std::optional<std::string>& value)
{
    // Reads *value, so it may be called only where a value was given; each caller below tests that
    // first.
    const auto refuse = [&](const char* expected) {
        reportFailure(
            command, path,
            QStringLiteral("unrecognized value \"%1\" for \"%2\": %3")
                .arg(QString::fromStdString(*value), QString::fromStdString(name), QString::fromUtf8(expected)));
        return false;
    };
    // The value is put in upper case before the comparison, so the words have to be listed in
    // upper case: "queries" matches QUERIES.
    const auto oneOf = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), sqltext::upperCase(*value)) != words.end();
    };
    // An empty truth means either no value or one that is not a Boolean; the tests of value &&
    // !truth below tell the two apart.
    const std::optional<bool> truth = value ? psqlBoolean(*value) : std::nullopt;
    if (name == "ON_ERROR_STOP") {
        if (value && !truth)
            return refuse("Boolean expected");
        stopOnError_ = value ? *truth : ExitOnError;
    } else if (name == "AUTOCOMMIT") {
        if (value && !truth)
            return refuse("Boolean expected");
        // Unset leaves this empty, and autoCommit() then falls back to the AutoCommit option.
        autoCommit_ = truth;
    } else if (name == "QUIET") {
        if (value && !truth)
            return refuse("Boolean expected");
        // QUIET off or unset brings back the default of a fresh SqlPlusSettings, not the feedback
        // value in force before QUIET was turned on.
        settings_.feedback = truth.value_or(false) ? 0 : SqlPlusSettings{}.feedback;
    } else if (name == "ON_ERROR_ROLLBACK") {
        if (value && !truth && !oneOf({"INTERACTIVE"}))
            return refuse("Boolean expected");
    } else if (name == "ECHO") {
        if (value && !oneOf({"NONE", "ERRORS", "QUERIES", "ALL"}))
            return refuse("Available values are: none, errors, queries, all.");
        // !value has to come first, as oneOf reads the value. Unset turns the echo on, as do
        // queries and all; none and errors turn it off.
        settings_.echo = !value || oneOf({"QUERIES", "ALL"});
    } else if (name == "VERBOSITY") {
        if (value && !oneOf({"DEFAULT", "VERBOSE", "TERSE", "SQLSTATE"}))
            return refuse("Available values are: default, verbose, terse, sqlstate.");
    }
    // Any other name is an ordinary variable and passes unchecked. Names are compared with case,
    // so on_error_stop is one of these.
    return true;
}

// \echo, \qecho and \warn all write to the same output. Only \echo knows -n; \warn -n x writes "-n
// x".
void TOracleScript::psqlEcho(const ScriptCommand& command, const std::string&)
{
    std::size_t from = 0;
    // -n leaves the line end out, which a line of the log cannot.
    if (command.sendText == "\\echo" && !command.arguments.empty() && command.arguments.front() == "-n")
        from = 1;
    write(QString::fromStdString(joinedArguments(command.arguments, from, " ")));
}

void TOracleScript::psqlGetenv(const ScriptCommand& command, const std::string& path)
{
    if (command.arguments.size() != 2) {
        reportFailure(command, path, QStringLiteral("\\getenv: missing required argument"));
        return;
    }
    // The first argument is the psql variable, the second the environment's. Where the environment
    // has no such name, the psql variable keeps the value it had.
    if (const char* value = std::getenv(command.arguments[1].c_str()))
        psqlVariables_.set(command.arguments[0], value);
}

// \connect [database [user [host [port]]]] with "-" for the one before, or one connection string; the work
// not committed on the connection before is left to its logoff. A script that cannot connect stops there,
// as in psql.
void TOracleScript::psqlConnect(const ScriptCommand& command, const std::string& path)
{
    std::vector<std::string> arguments;
    for (const std::string& argument : command.arguments)
        arguments.push_back(connectArgument(argument));
    // Taken out so that the positions below count from the database: 0 database, 1 user, 2 host, 3
    // port.
    if (!arguments.empty() && arguments.front().starts_with("-reuse-previous"))
        arguments.erase(arguments.begin());
    const QUrl current(session_->database().trimmed(), QUrl::StrictMode);
    QUrl url = current;
    QString user = session_->username();
    if (arguments.size() == 1 && isConnectionString(arguments.front())) {
        // A URI replaces the current URL as a whole, while a keyword=value string changes only the
        // parts it names.
        url = connectionUrl(arguments.front(), current);
        if (!url.userName().isEmpty())
            user = url.userName();
        // The user goes to the logon as an argument of its own, so it is taken out of the URL once
        // it has been read; a string without a user keeps the current one.
        url.setUserName({});
    } else {
        // A missing argument and "-" both keep the current part: \c - app changes only the user.
        const auto given = [&](std::size_t i) { return i < arguments.size() && arguments[i] != "-"; };
        if (given(0))
            url.setPath(u'/' + QString::fromStdString(arguments[0]), QUrl::DecodedMode);
        if (given(1))
            user = QString::fromStdString(arguments[1]);
        if (given(2))
            url.setHost(QString::fromStdString(arguments[2]));
        if (given(3))
            url.setPort(QString::fromStdString(arguments[3]).toInt());
    }
    try {
        session_->logOnAgainWithSamePassword(user, url.toString());
        // Done only after the logon has succeeded, since the variables describe the session's new
        // logon.
        defineLogonVariables();
    } catch (const std::runtime_error& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
        // Set directly and not by way of stopOnError_, so the run ends here whatever ON_ERROR_STOP
        // says.
        stopped_ = true;
    }
}

void TOracleScript::psqlPassword(const ScriptCommand& command, const std::string& path)
{
    reportFailure(command, path, QStringLiteral("\\password is not supported: a script never asks for a password"));
}

void TOracleScript::psqlTiming(const ScriptCommand& command, const std::string& path)
{
    // No argument turns the setting over. A value that is not a Boolean returns before the status
    // line and leaves timing_ unchanged.
    if (command.arguments.empty()) {
        timing_ = !timing_;
    } else if (const std::optional<bool> on = psqlBoolean(command.arguments.front())) {
        timing_ = *on;
    } else {
        reportFailure(command, path,
                      QStringLiteral("unrecognized value \"%1\" for \"\\timing\": Boolean expected")
                          .arg(QString::fromStdString(command.arguments.front())));
        return;
    }
    writeOwn(std::string_view(timing_ ? "Timing is on." : "Timing is off."));
}

// \a, \t, \x, \f, \H and \C are \pset's shorthands: format, tuples_only, expanded, fieldsep, format html
// and title.
void TOracleScript::psqlPrintOption(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string>& arguments = command.arguments;
    const std::optional<std::string> first = arguments.empty() ? std::nullopt
                                                               : std::optional<std::string>(arguments.front());
    std::string option;
    // For \t, \x, \f and \C the first argument is the option's value; without one applyPset gets
    // an empty optional and decides what that means.
    std::optional<std::string> value = first;
    const std::string& word = command.sendText;
    if (word == "\\pset") {
        // \pset alone changes nothing and is not a failure.
        if (!first)
            return;
        option = *first;
        value = arguments.size() > 1 ? std::optional<std::string>(arguments[1]) : std::nullopt;
    } else if (word == "\\a") {
        option = "format";
        // \a switches between the two formats and ignores any argument, whereas \H below sets html
        // each time and does not switch back.
        value = psqlPrint_.unaligned ? "aligned" : "unaligned";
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
        // \C is the one word left of those the table in runPsql sends here.
        option = "title";
    }
    if (const std::optional<std::string> wrong = applyPset(psqlPrint_, option, value))
        reportFailure(command, path, QString::fromStdString(*wrong));
}

// \d name describes one relation as DESCRIBE does; the others list what the catalogue holds.
void TOracleScript::psqlDescribe(const ScriptCommand& command, const std::string& path)
{
    if (reportIfLoggedOff(command, path))
        return;
    std::string pattern = command.arguments.empty() ? std::string() : command.arguments.front();
    // The ';' that ends SQL is no part of a name: \d emp; describes emp.
    while (pattern.ends_with(';'))
        pattern.pop_back();
    const std::string& word = command.sendText;
    try {
        // \d+ gives the same description as \d. A pattern that does not name one relation goes on
        // to the listing below.
        if ((word == "\\d" || word == "\\d+") && namesOneRelation(pattern)) {
            const std::optional<std::vector<ColumnDescription>> columns =
                session_->describe(QString::fromStdString(pattern));
            if (!columns) {
                reportFailure(
                    command, path,
                    QStringLiteral("Did not find any relation named \"%1\".").arg(QString::fromStdString(pattern)));
                return;
            }
            for (const QString& line : describeLines(*columns))
                write(line);
            return;
        }
        const SqlKind kind{SqlVerb::Select, {}, false};
        // The result is dereferenced, so psqlListingQuery has to know every word that can get
        // here; a new \d command needs an entry there as well as in runPsql's table.
        QSqlQuery query = session_->execute(*psqlListingQuery(word, pattern), kind);
        QueryPrinter printer(
            session_->TrimStringFields, session_->passwordMask(), [this](const QString& line) { writeOwn(line); },
            psqlPrint_.applied(queryLayoutOf(settings_), false));
        // Printing fetches the rows and counts them, so it has to come before finishCommand ends
        // the query.
        const long long rowCount = printer.print(query);
        session_->finishCommand(query);
        if (writesFeedback(settings_, kind.verb, rowCount))
            writeOwn(feedbackText(kind, rowCount));
    } catch (const CommandError& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// \o file: what the log gets goes to the file too, as SPOOL does; \o alone ends it.
void TOracleScript::psqlOutput(const ScriptCommand& command, const std::string& path)
{
    // Comes before the new name is looked at, so the file before is ended even when the new one is
    // refused or cannot be opened.
    closeSpool(&command, path);
    if (command.arguments.empty())
        return;
    const std::string& file = command.arguments.front();
    if (file.starts_with('|')) {
        reportFailure(command, path,
                      QStringLiteral("\\o to a program is not supported: a script never starts programs"));
        return;
    }
    try {
        spool_ = std::make_unique<SpoolFile>(file, SpoolFile::Mode::Replace);
        // output_ gets a plain pointer while spool_ owns the file. The file has to live as long as
        // output_ writes to it, so spool_ must not be replaced without closing the spool first.
        output_.spoolTo(spool_.get());
    } catch (const std::runtime_error& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// \copy with a file: the file's bytes go as they are, the rows come back one a line.
void TOracleScript::psqlCopyFile(const ScriptCommand& command, const std::string& path)
{
    const PsqlCopy copy = psqlCopyOf(command.arguments.empty() ? std::string() : command.arguments.front());
    if (!copy.refusal.empty()) {
        reportFailure(command, path, QString::fromStdString(copy.refusal));
        return;
    }
    if (reportIfLoggedOff(command, path))
        return;
    const bool from = copy.direction == PsqlCopy::Direction::From;
    // Opened before anything is sent, so a wrong path never reaches the database. Binary mode
    // keeps line ends as they are, and for TO the open already empties an existing file.
    std::fstream file(copy.file,
                      from ? std::ios::in | std::ios::binary : std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file) {
        reportFailure(
            command, path,
            QStringLiteral("%1: %2").arg(QString::fromStdString(copy.file), QString::fromUtf8(std::strerror(errno))));
        return;
    }
    // Hands over the file in pieces of up to 65536 bytes and ends with an empty one: 100000 bytes
    // go as 65536, then 34464, then false. The second resize cuts the piece to what was read, as
    // the last one is rarely full.
    const CopyInput input = [&](std::string& piece) {
        piece.resize(1 << 16);
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        piece.resize(static_cast<std::size_t>(file.gcount()));
        return !piece.empty();
    };
    const auto rowOutput = [&](const QString& row) {
        const QByteArray bytes = row.toUtf8();
        file.write(bytes.constData(), bytes.size());
        file.put('\n');
    };
    const SqlKind kind = sqlKindOf(copy.sql, dialect_);
    try {
        const long long rowCount = session_->copy(copy.sql, kind, input, rowOutput);
        // Closed before the test because rows may still wait in the stream's buffer; a full disk
        // may show only when close writes them out.
        file.close();
        // Reading up to the end of the file sets the fail state too, so the test is only for TO.
        // The exception goes to the catch below and is treated like an error from the server, and
        // nothing is committed.
        if (!from && file.fail())
            throw CommandError(copy.file + ": the file could not be written");
        if (autoCommit())
            session_->commit();
        if (writesFeedback(settings_, kind.verb, rowCount))
            writeOwn(feedbackText(kind, rowCount));
    } catch (const CommandError& error) {
        // A lost connection is dealt with before the failure is reported and before WHENEVER
        // SQLERROR's reaction, which may go on to use the session.
        session_->endIfConnectionLost(QString::fromUtf8(error.what()));
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(sqlError_);
    }
}

// \gset: the one row's values become the variables named by the prefix and the columns; a NULL unsets.
void TOracleScript::takeGset(QSqlQuery& query, const ScriptCommand& command, const std::string& path)
{
    // Each way out of the checks below finishes the query before it reports, so no open result is
    // left on the session for the next command.
    if (!query.isSelect()) {
        session_->finishCommand(query);
        reportFailure(command, path, QStringLiteral("\\gset: the statement returned no rows"));
        return;
    }
    if (!query.next()) {
        session_->finishCommand(query);
        reportFailure(command, path, QStringLiteral("no rows returned for \\gset"));
        return;
    }
    // The row is copied before the second next(), which moves the query off it.
    const QSqlRecord row = query.record();
    // Fetched only to learn whether there is a second row; with one, no variable is set at all.
    if (query.next()) {
        session_->finishCommand(query);
        reportFailure(command, path, QStringLiteral("more than one row returned for \\gset"));
        return;
    }
    session_->finishCommand(query);
    for (int i = 0; i < row.count(); ++i) {
        // With the prefix p_ the columns id and name set p_id and p_name.
        const std::string name = *command.psql.gsetPrefix + row.fieldName(i).toStdString();
        if (row.isNull(i))
            psqlVariables_.unset(name);
        else if (applySpecialVariable(command, path, name, row.value(i).toString().toStdString()))
            psqlVariables_.set(name, row.value(i).toString().toStdString());
    }
    // Asked after the variables are set, so a column that sets AUTOCOMMIT already decides about
    // this commit.
    if (autoCommit())
        session_->commit();
}

// COPY ... FROM STDIN reads its data from the script's lines up to "\.", as they are sent.
void TOracleScript::copyFromScript(const ScriptCommand& command, const std::string& path, const LineSource& nextLine,
                                   ScriptSplitter& splitter, std::deque<std::string>& replay)
{
    // Written before the logon check, so a COPY that is refused is still shown.
    if (settings_.echo)
        output_.writeEcho(command.echoText);
    // Tells the catch below whether the session took any of the data before the COPY failed.
    bool dataRead = false;
    const CopyInput input = [&](std::string& piece) {
        dataRead = true;
        const std::string* line = nextLine();
        if (!line)
            return false;
        // These lines do not go through the splitter's addLine, so it is told of each one, the
        // closing "\." included; otherwise the line numbers of later errors would be too low.
        splitter.passLine();
        // The mark itself is not sent. The end of the script ends the data in the same way.
        if (*line == "\\.")
            return false;
        piece.assign(*line);
        // The line source gives lines without their ends, and COPY needs them to tell the rows
        // apart.
        piece.push_back('\n');
        return true;
    };
    // Even with no connection the data has to be got past, or its rows would be run as commands.
    if (reportIfLoggedOff(command, path)) {
        skipRefusedCopyData(nextLine, splitter, replay);
        return;
    }
    try {
        const SqlKind kind = sqlKindOf(command.sendText, dialect_);
        const long long rowCount =
            session_->copy(command.sendText, kind, input, [this](const QString& row) { write(row); });
        if (autoCommit())
            session_->commit();
        if (writesFeedback(settings_, kind.verb, rowCount))
            writeOwn(feedbackText(kind, rowCount));
    } catch (const CommandError& error) {
        session_->endIfConnectionLost(QString::fromUtf8(error.what()));
        reportFailure(command, path, QString::fromUtf8(error.what()));
        // Only for a COPY refused before it asked for data, when all its rows are still ahead.
        // After the first request some are used up, and a count from here would be wrong.
        if (!dataRead)
            skipRefusedCopyData(nextLine, splitter, replay);
        reactTo(sqlError_);
    }
}

// psql reads the lines after a COPY the server refused as commands. Where a "\." line comes before another
// COPY ... FROM STDIN, they are that COPY's data, as in pg_dump's output: they are skipped up to it, and said
// so, instead of being run as SQL.
void TOracleScript::skipRefusedCopyData(const LineSource& nextLine, ScriptSplitter& splitter,
                                        std::deque<std::string>& replay)
{
    std::vector<std::string> ahead;
    // A second splitter reads ahead, so that the real one is untouched if the lines turn out to be
    // commands and are given back.
    ScriptSplitter probe(Dialect::Psql);
    // Both splitters need the same rule for backslashes in strings, or they could disagree on
    // where a string, and so a command, ends.
    probe.setBackslashStrings(session_->backslashStrings());
    std::vector<ScriptCommand> probed;
    while (const std::string* line = nextLine()) {
        if (*line == "\\.") {
            const int first = splitter.lineNumber() + 1;
            for (std::size_t i = 0; i <= ahead.size(); ++i)
                splitter.passLine();
            writeOwn(QStringLiteral("Lines %1 to %2 not run: the data of the COPY the server refused, up to \\.")
                         .arg(first)
                         .arg(splitter.lineNumber()));
            return;
        }
        // Copied because the pointer from nextLine is valid only until the next call.
        ahead.push_back(*line);
        probe.addLine(*line, probed);
        // The commands found are not wanted; the probe serves only to notice the start of another
        // COPY.
        probed.clear();
        // From here on a "\." would end that other COPY's data, so the lines read so far are taken
        // as commands.
        if (probe.readingCopyData())
            break;
    }
    // Reached at another COPY or at the script's end. The lines go in front of what replay holds,
    // to be run in the script's order, and passLine was not called for them, so they are not
    // counted twice.
    replay.insert(replay.begin(), std::make_move_iterator(ahead.begin()), std::make_move_iterator(ahead.end()));
}

}  // namespace zeltorav::oracle
