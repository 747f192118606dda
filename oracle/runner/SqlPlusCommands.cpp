// SQL*Plus's own commands but its substitution variables' (SubstitutionCommands.cpp).
#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/Substitution.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/ClientHandlers.h"
#include "oracle/runner/ScriptRun.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/LogonString.h"
#include "oracle/session/Session.h"

#include <QRegularExpression>

#include <array>
#include <stdexcept>
#include <variant>

namespace zeltorav::oracle {
namespace {

// COMMIT or ROLLBACK follow EXIT's status, as in EXIT SUCCESS COMMIT.
std::string lastWordOf(std::string_view argument)
{
    const std::vector<std::string> words = argumentWords(argument, Quoting::Bare);
    return words.empty() ? std::string() : words.back();
}

// Lets applySet change the settings, then passes them on to the objects that act on them, the
// output and the session. The output is told after a wrong SET too, so that it agrees with
// whatever the settings now say.
void runSet(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const SqlPlusSettings::ServerOutput serverOutput = run.state.settings.serverOutput;
    const std::optional<std::string> wrong = applySet(run.state.settings, command.sendText);
    run.output.setLogShown(run.state.settings.termOut);
    run.output.setEchoSpooled(run.state.settings.echoSpooled);
    if (wrong)
        run.reportFailure(command, path, QString::fromStdString(*wrong));
    // The server is asked only when the value changed. While logged off the new value is just
    // kept, and connectAgain sends it after the next logon if it is on.
    if (run.state.settings.serverOutput == serverOutput || run.state.loggedOff)
        return;
    try {
        run.session->setServerOutput(run.state.settings.serverOutput.on, run.state.settings.serverOutput.size);
    } catch (const CommandError& error) {
        // Back to the value before, so that the same SET given again counts as a change and is
        // tried again.
        run.state.settings.serverOutput = serverOutput;
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

void setDefine(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (!run.variables.setDefine(command.sendText))
        run.reportFailure(
            command, path,
            QStringLiteral("SET DEFINE takes ON, OFF or one character that is no letter, digit, blank or quote"));
}

// Keeps the reaction for later failures: runSql passes state.sqlError to reactTo, spool passes
// state.osError. A command that does not parse leaves both as they were. While sqlError is not the
// default, sendAhead sends nothing ahead.
void runWhenever(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    std::variant<WheneverCommand, std::string> parsed = parseWhenever(command.sendText);
    if (const std::string* wrong = std::get_if<std::string>(&parsed)) {
        run.reportFailure(command, path, QString::fromStdString(*wrong));
        return;
    }
    const WheneverCommand& whenever = std::get<WheneverCommand>(parsed);
    (whenever.sqlError ? run.state.sqlError : run.state.osError) = whenever.reaction;
}

// EXIT commits unless it says to roll back, as in SQL*Plus; psql's own quit leaves the open work to the
// logoff.
void exitRun(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    std::variant<ExitAction, std::string> parsed = parseExit(command.sendText);
    if (const std::string* wrong = std::get_if<std::string>(&parsed)) {
        run.reportFailure(command, path, QString::fromStdString(*wrong));
        return;
    }
    ExitAction action = std::get<ExitAction>(parsed);
    // Under psql only a COMMIT or ROLLBACK written out ends the transaction here: EXIT 3 COMMIT
    // commits, while EXIT 3 has 3 as its last word and gets None.
    if (run.state.dialect == Dialect::Psql && !transactionEndOf(lastWordOf(command.sendText)))
        action.end = TransactionEnd::None;
    // A commit or rollback that fails is reported, but the run still ends with its exit status.
    try {
        run.endTransaction(action.end);
    } catch (const CommandError& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
    run.state.exitStatus = run.exitStatusOf(action);
    run.state.stopped = true;
}

void runBuffer(ScriptRun& run, const ScriptCommand&, const std::string& path)
{
    if (!run.state.buffer) {
        run.writeOwn(std::string_view("Nothing in SQL buffer to run."));
        return;
    }
    // Runs a copy, so that the command stays the same to the end even if the buffer is changed
    // meanwhile.
    const ScriptCommand command = *run.state.buffer;
    if (run.state.settings.echo)
        run.output.writeEcho(command.echoText);
    run.runSql(command, path);
}

// VARIABLE [name [type [= value]]]: declares, or lists one or all.
void declareVariable(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // The words only choose the case: none lists all variables, one lists that variable, and from
    // two on, as in n NUMBER, declare() reads the whole text itself.
    const std::vector<std::string> words = argumentWords(command.sendText, Quoting::SqlPlus);
    if (words.size() <= 1) {
        const BindVariables::Variable* variable = words.empty() ? nullptr : run.state.bindVariables.find(words[0]);
        if (!words.empty() && !variable) {
            run.reportFailure(command, path,
                              QStringLiteral("There is no bind variable %1.").arg(QString::fromStdString(words[0])));
            return;
        }
        for (const std::string& line :
             variable ? run.state.bindVariables.listing(*variable) : run.state.bindVariables.listing())
            run.write(line);
        return;
    }
    if (const std::optional<std::string> wrong = run.state.bindVariables.declare(command.sendText))
        run.reportFailure(command, path, QString::fromStdString(*wrong));
}

// PRINT [name ...]: each variable's value as a query's column; all of them without a name.
void printVariables(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    std::vector<std::string> names;
    for (std::string word : argumentWords(command.sendText, Quoting::SqlPlus))
        names.push_back(word.starts_with(':') ? word.substr(1) : word);
    if (names.empty())
        for (const BindVariables::Variable& variable : run.state.bindVariables.all())
            names.push_back(variable.name);
    // A blank line parts two variables. The flag decides, not the position, since an undeclared
    // name is skipped: with x undeclared, PRINT x n reports x and then prints n with no blank line
    // before it.
    bool first = true;
    for (const std::string& name : names) {
        const BindVariables::Variable* variable = run.state.bindVariables.find(name);
        if (!variable) {
            run.reportFailure(command, path,
                              QStringLiteral("There is no bind variable %1.").arg(QString::fromStdString(name)));
            continue;
        }
        if (!first)
            run.writeOwn(std::string_view());
        first = false;
        for (const QString& line : printedLines(*variable))
            run.write(line);
    }
}

// SPOOL file [CREATE|REPLACE|APPEND], SPOOL OFF, and SPOOL alone, which says where the output goes.
void spool(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> words = argumentWords(command.sendText, Quoting::SqlPlus);
    if (words.empty()) {
        run.writeOwn(run.state.spool ? "Spooling to " + run.state.spool->path() + "." : std::string("Not spooling."));
        return;
    }
    // OFF and OUT count only when they stand alone: SPOOL off APPEND appends to a file named
    // off.lst.
    if (words.size() == 1 && abbreviatesKeyword(words[0], "OFF", 3)) {
        run.closeSpool(&command, path);
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "OUT", 3)) {
        run.reportFailure(command, path, QStringLiteral("SPOOL OUT is not supported: nothing is printed here."));
        return;
    }
    // A file name alone replaces the file: SPOOL run writes run.lst anew, SPOOL run APPEND adds to
    // it. A second word that is none of the three, or a third word, is refused before the current
    // spool is touched.
    SpoolFile::Mode mode = SpoolFile::Mode::Replace;
    if (words.size() == 2 && abbreviatesKeyword(words[1], "CREATE", 3))
        mode = SpoolFile::Mode::Create;
    else if (words.size() == 2 && abbreviatesKeyword(words[1], "APPEND", 3))
        mode = SpoolFile::Mode::Append;
    else if (words.size() > 2 || (words.size() == 2 && !abbreviatesKeyword(words[1], "REPLACE", 3))) {
        run.reportFailure(command, path, QStringLiteral("SPOOL takes a file name, then CREATE, REPLACE or APPEND."));
        return;
    }
    // The earlier file is closed first, since the new one may be the same: opening it while lines
    // are still buffered could lose them or mix up their order. If the new file then fails to
    // open, the earlier one is not taken up again.
    run.closeSpool(&command, path);
    try {
        // state.spool owns the file and the output gets a bare pointer to it, so the object has to
        // outlive its use by the output. The constructor throws before anything is assigned, and a
        // file that cannot be opened is a matter for WHENEVER OSERROR, not SQLERROR.
        run.state.spool = std::make_unique<SpoolFile>(spoolPath(words[0]), mode);
        run.output.spoolTo(run.state.spool.get());
    } catch (const std::runtime_error& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
        run.reactTo(run.state.osError);
    }
}

// Before the command is echoed, so that its password is blanked there too.
void maskConnectPasswords(ScriptRun& run, const ScriptCommand& command)
{
    // Passwords come from up to three places: the logon as parsed, the rest of the text if a quote
    // is left open, and the database part. In u/"ab c the one quote is open, so everything after
    // the slash is masked as well.
    const QString text = QString::fromStdString(command.sendText).trimmed();
    QStringList passwords = {LogonString::parse(text).password};
    // With a quote left open, where the password ends cannot be told: all after the first '/' is one.
    if (text.count(u'"') % 2 != 0 && text.contains(u'/'))
        passwords.append(text.mid(text.indexOf(u'/') + 1));
    passwords += connectionPasswords(LogonString::parse(text).database);
    run.session->addMaskedPasswords(passwords);
}

// CONNECT [user[/password]][@database]: the work so far is committed, as SQL*Plus does, and the session
// logs on anew; without a database, to the one it is on. A script is never asked for a password; a
// CONNECT refused for that, or for a role, logs off as a failed one does.
void connectAgain(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const QString text = QString::fromStdString(command.sendText).trimmed();
    // Matches a role only at the end and after a blank: u/p as sysdba is refused, a user called
    // asia is not.
    static const QRegularExpression role(QStringLiteral("\\s+AS\\s+\\w+$"), QRegularExpression::CaseInsensitiveOption);
    const LogonString logon = LogonString::parse(text);
    // The reason for a refusal is only worked out here and used after the commit, as a refused
    // CONNECT still ends the old work.
    QString refusal;
    if (text.isEmpty())
        refusal = QStringLiteral("CONNECT needs a logon, user/password[@database]: a script is never asked for one.");
    else if (role.match(text).hasMatch())
        refusal = QStringLiteral(
            "CONNECT ... AS a role is not supported: the session never logs on with an "
            "administrative role.");
    else if (!logon.hasPassword && !logon.username.isEmpty())
        refusal = QStringLiteral(
                      "CONNECT %1 names no password, and a script is never asked for one: write "
                      "user/password.")
                      .arg(logon.username);
    // Read while the old session is still there: CONNECT u/p without a database goes back to the
    // same one.
    const QString database = logon.database.isEmpty() ? run.session->database() : logon.database;
    // Once logged off there is nothing to commit. The error of a failed commit is written, but
    // does not hold up the CONNECT.
    try {
        if (!run.state.loggedOff)
            run.session->commit();
    } catch (const CommandError& error) {
        run.write(QString::fromUtf8(error.what()));
    }
    // SQL*Plus leaves the old session before it tries the new one: what follows a refused CONNECT must
    // not run as the user before it.
    if (!refusal.isEmpty()) {
        run.session->LogOff();
        run.state.loggedOff = true;
        run.reportFailure(command, path, refusal);
        return;
    }
    try {
        run.session->logOnAgain(logon.username, logon.password, database);
        // Cleared only once the logon has worked; a failed one sets the flag in the catch below,
        // so that runSql refuses what follows through reportIfLoggedOff.
        run.state.loggedOff = false;
        run.defineLogonVariables();
        run.writeOwn(std::string_view("Connected."));
    } catch (const std::runtime_error& error) {
        run.state.loggedOff = true;
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
        return;
    }
    // As SQL*Plus does, the new session writes its DBMS_OUTPUT as the old one did.
    try {
        // A new session starts with DBMS_OUTPUT off, so only ON has to be sent. This also brings
        // in a SET SERVEROUTPUT given while logged off.
        if (run.state.settings.serverOutput.on)
            run.session->setServerOutput(true, run.state.settings.serverOutput.size);
    } catch (const CommandError& error) {
        run.write(QString::fromUtf8(error.what()));
    }
}

// DISCONNECT commits, as SQL*Plus does, and logs off; the commands after it fail until a CONNECT.
void disconnect(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (run.reportIfLoggedOff(command, path))
        return;
    // The error of a failed commit is written, and the logoff goes on all the same.
    try {
        run.session->commit();
    } catch (const CommandError& error) {
        run.write(QString::fromUtf8(error.what()));
    }
    run.session->LogOff();
    run.state.loggedOff = true;
    run.writeOwn(std::string_view("Disconnected."));
}

// EXECUTE call: the call in a PL/SQL block, where the database has PL/SQL or may have it (Oracle, ODBC).
void executeCall(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    // When logged off, the session is not asked what it can run; runSql then reports the missing
    // logon.
    if (!run.state.loggedOff && !run.session->runsPlSql()) {
        run.reportFailure(command, path,
                          QStringLiteral("EXECUTE is not supported on this database: it runs a PL/SQL call, and only "
                                         "Oracle has PL/SQL."));
        return;
    }
    if (command.sendText.empty()) {
        run.reportFailure(command, path, QStringLiteral("EXECUTE needs a PL/SQL statement to run."));
        return;
    }
    // The call goes on as a block with the rest of the command unchanged: pack.go(1) becomes BEGIN
    // pack.go(1); END;. Kind and client change with the text, so that the copy no longer passes
    // for a client command. For a PL/SQL block executeStatement stores back the bind variables it
    // names, which is how EXECUTE :n := 5 sets n.
    ScriptCommand block = command;
    block.kind = ScriptCommand::Kind::PlSql;
    block.client = ScriptCommand::ClientKind::None;
    block.sendText = "BEGIN " + command.sendText + "; END;";
    run.runSql(block, path);
}

// SHOW ERRORS [type name]: of the stored object named, else of the one the script created last.
void showErrors(ScriptRun& run, const ScriptCommand& command, const std::string& path,
                const std::vector<std::string>& words)
{
    if (run.reportIfLoggedOff(command, path))
        return;
    std::pair<std::string, std::string> object;
    // The last word is the name, and those between ERRORS and it are the type: ERRORS package body
    // pay gives PACKAGE BODY and pay. The name is passed on in the case it was written.
    if (words.size() > 1) {
        std::string type;
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (!type.empty())
                type += ' ';
            type += sqltext::upperCase(words[i]);
        }
        // Two words cannot hold both a type and a name, so for ERRORS pay the name is left empty
        // and the command is refused just below.
        object = {type, words.size() > 2 ? words.back() : std::string()};
        if (object.second.empty()) {
            run.reportFailure(command, path, QStringLiteral("SHOW ERRORS takes the type and the name of an object."));
            return;
        }
    } else if (run.state.storedObject) {
        // Set by rememberStoredObject after a CREATE that succeeded; without one there is nothing
        // to ask the database about.
        object = *run.state.storedObject;
    } else {
        run.writeOwn(std::string_view("No errors."));
        return;
    }
    try {
        const QString type = QString::fromStdString(object.first);
        const QString name = QString::fromStdString(object.second);
        for (const QString& line : compileErrorLines(type, name, run.session->compileErrors(type, name)))
            run.write(line);
    } catch (const CommandError& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// SHOW ERRORS, USER, SPOOL, ALL and the SET options the runner holds.
void show(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> words = argumentWords(command.sendText, Quoting::SqlPlus);
    if (words.empty()) {
        run.reportFailure(command, path,
                          QStringLiteral("SHOW needs the name of what to show: ERRORS, USER, ALL or "
                                         "an option of SET."));
        return;
    }
    // ERRORS is tested without a word count, as it takes a type and a name. The others must stand
    // alone, so SHOW USER x falls through to the refusal at the end.
    if (abbreviatesKeyword(words[0], "ERRORS", 3)) {
        showErrors(run, command, path, words);
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "USER", 4)) {
        run.write(QStringLiteral("USER is \"%1\"").arg(run.session->username()));
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "SPOOL", 3)) {
        run.writeOwn(run.state.spool ? "spool ON: " + run.state.spool->path() : std::string("spool OFF"));
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "ALL", 3)) {
        for (const std::string& line : shownSettings(run.state.settings))
            run.writeOwn(line);
        return;
    }
    // Options of SET come after the fixed words, which therefore win where both would match. A
    // word that is no option gives no line and is refused below.
    if (const std::optional<std::string> line = words.size() == 1 ? shownSetting(run.state.settings, words[0])
                                                                  : std::nullopt) {
        run.writeOwn(*line);
        return;
    }
    run.reportFailure(command, path,
                      QStringLiteral("SHOW %1 is not supported.").arg(QString::fromStdString(command.sendText)));
}

void describe(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (run.reportIfLoggedOff(command, path))
        return;
    const std::string& object = command.sendText;
    if (object.empty()) {
        run.reportFailure(command, path, QStringLiteral("DESCRIBE needs the name of a table or view."));
        return;
    }
    try {
        // An empty optional means that no such table or view was found, which is told apart from
        // an error of the database, caught below.
        const std::optional<std::vector<ColumnDescription>> columns =
            run.session->describe(QString::fromStdString(object));
        if (!columns) {
            run.reportFailure(
                command, path,
                QStringLiteral("There is no table or view %1 to describe.").arg(QString::fromStdString(object)));
            return;
        }
        for (const QString& line : describeLines(*columns))
            run.write(line);
    } catch (const CommandError& error) {
        run.reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

// One command kind covers both forms of SET, so the text decides: the define character is held by
// run.variables, the other options by the settings that applySet changes.
void runSetOrSetDefine(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    if (setsDefine(command.sendText))
        setDefine(run, command, path);
    else
        runSet(run, command, path);
}

void prompt(ScriptRun& run, const ScriptCommand& command, const std::string&)
{
    run.write(command.sendText);
}

void include(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.runInclude(command, path);
}

void host(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.reportNotSupported(command, path, "a script never starts programs");
}

void notSupported(ScriptRun& run, const ScriptCommand& command, const std::string& path)
{
    run.reportNotSupported(command, path);
}

// Remarks and commands without effect still have a handler, so that they pass in silence and are
// not reported as unsupported.
void nothing(ScriptRun&, const ScriptCommand&, const std::string&) {}

// Pairs each command kind with the function that runs it. An optional third member runs before the
// echo, which CONNECT needs to mask its passwords. No kind stands here twice, and a new one needs
// a row of its own.
constexpr std::array handlers{
    ClientHandler{Client::Remark, nothing},
    ClientHandler{Client::NoEffect, nothing},
    ClientHandler{Client::Prompt, prompt},
    ClientHandler{Client::Set, runSetOrSetDefine},
    ClientHandler{Client::Start, include},
    ClientHandler{Client::StartRelative, include},
    ClientHandler{Client::Exit, exitRun},
    ClientHandler{Client::RunBuffer, runBuffer, nullptr, false},
    ClientHandler{Client::Host, host},
    ClientHandler{Client::Whenever, runWhenever},
    ClientHandler{Client::Spool, spool},
    ClientHandler{Client::SqlPlusConnect, connectAgain, maskConnectPasswords},
    ClientHandler{Client::Disconnect, disconnect},
    ClientHandler{Client::Execute, executeCall},
    ClientHandler{Client::Show, show},
    ClientHandler{Client::Describe, describe},
    ClientHandler{Client::Variable, declareVariable},
    ClientHandler{Client::Print, printVariables},
    ClientHandler{Client::NotSupported, notSupported},
};

}  // namespace

// The table has static storage, so the span stays valid for as long as the program runs.
std::span<const ClientHandler> sqlPlusHandlers()
{
    return handlers;
}

}  // namespace zeltorav::oracle
