// SQL*Plus's own commands: SET, WHENEVER, SPOOL, CONNECT, DISCONNECT, EXECUTE, SHOW and DESCRIBE.
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/CommandWords.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/LogonString.h"
#include "oracle/session/Session.h"

#include <QRegularExpression>

#include <stdexcept>

namespace zeltorav::oracle {

void TOracleScript::runSet(const ScriptCommand& command, const std::string& path)
{
    const SqlPlusSettings::ServerOutput serverOutput = settings_.serverOutput;
    const std::optional<std::string> wrong = applySet(settings_, command.sendText);
    output_.setLogShown(settings_.termOut);
    output_.setEchoSpooled(settings_.echoSpooled);
    if (wrong)
        reportFailure(command, path, QString::fromStdString(*wrong));
    if (settings_.serverOutput == serverOutput || loggedOff_)
        return;
    try {
        session_->setServerOutput(settings_.serverOutput.on, settings_.serverOutput.size);
    } catch (const CommandError& error) {
        settings_.serverOutput = serverOutput;
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

void TOracleScript::writeServerOutput()
{
    if (!settings_.serverOutput.on || loggedOff_)
        return;
    try {
        for (const QString& line : session_->takeServerOutput())
            write(line);
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
}

void TOracleScript::runWhenever(const ScriptCommand& command, const std::string& path)
{
    std::variant<WheneverCommand, std::string> parsed = parseWhenever(command.sendText);
    if (const std::string* wrong = std::get_if<std::string>(&parsed)) {
        reportFailure(command, path, QString::fromStdString(*wrong));
        return;
    }
    const WheneverCommand& whenever = std::get<WheneverCommand>(parsed);
    (whenever.sqlError ? sqlError_ : osError_) = whenever.reaction;
}

// After a failure that WHENEVER watches for: the transaction is ended as it says, and the run too when it
// says EXIT.
void TOracleScript::reactTo(const ErrorReaction& reaction)
{
    try {
        endTransaction(reaction.exit ? reaction.exit->end : reaction.end);
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    if (reaction.exit) {
        exitStatus_ = exitStatusOf(*reaction.exit);
        stopped_ = true;
    }
}

// The status of EXIT :name is the variable's value; FAILURE when it holds no number.
std::optional<int> TOracleScript::exitStatusOf(const ExitAction& action) const
{
    if (action.statusVariable.empty())
        return action.status;
    const BindVariables::Variable* variable = bindVariables_.find(action.statusVariable);
    bool isNumber = false;
    const int status = variable && !variable->value.isNull() ? variable->value.toInt(&isNumber) : 0;
    return isNumber ? status : 1;
}

// VARIABLE [name [type [= value]]]: declares, or lists one or all.
void TOracleScript::declareVariable(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> words = commandWords(command.sendText);
    if (words.size() <= 1) {
        const BindVariables::Variable* variable = words.empty() ? nullptr : bindVariables_.find(words[0]);
        if (!words.empty() && !variable) {
            reportFailure(command, path,
                          QStringLiteral("There is no bind variable %1.").arg(QString::fromStdString(words[0])));
            return;
        }
        for (const std::string& line : variable ? bindVariables_.listing(*variable) : bindVariables_.listing())
            write(line);
        return;
    }
    if (const std::optional<std::string> wrong = bindVariables_.declare(command.sendText))
        reportFailure(command, path, QString::fromStdString(*wrong));
}

// PRINT [name ...]: each variable's value as a query's column; all of them without a name.
void TOracleScript::printVariables(const ScriptCommand& command, const std::string& path)
{
    std::vector<std::string> names;
    for (std::string word : commandWords(command.sendText))
        names.push_back(word.starts_with(':') ? word.substr(1) : word);
    if (names.empty())
        for (const BindVariables::Variable& variable : bindVariables_.all())
            names.push_back(variable.name);
    bool first = true;
    for (const std::string& name : names) {
        const BindVariables::Variable* variable = bindVariables_.find(name);
        if (!variable) {
            reportFailure(command, path,
                          QStringLiteral("There is no bind variable %1.").arg(QString::fromStdString(name)));
            continue;
        }
        if (!first)
            writeOwn(std::string_view());
        first = false;
        for (const QString& line : printedLines(*variable))
            write(line);
    }
}

// Only a command that names a declared variable is bound: every other runs as it is.
QSqlQuery TOracleScript::executeStatement(const std::string& sendText, const SqlKind& kind)
{
    if (bindVariables_.empty())
        return session_->execute(sendText, kind);
    const std::vector<std::string> named = bindVariables_.namedIn(sendText, dialect_);
    if (named.empty())
        return session_->execute(sendText, kind);
    // A PL/SQL block may set them; SQL only reads them.
    const bool block = kind.verb == SqlVerb::PlSqlBlock;
    std::vector<BoundValue> values;
    for (const std::string& spelling : named)
        values.push_back({QString::fromStdString(":" + spelling), bindVariables_.find(spelling)->value, block});
    QSqlQuery query = session_->executeBound(sendText, kind, values);
    for (std::size_t i = 0; i < named.size(); ++i)
        if (block)
            bindVariables_.assign(named[i], values[i].value);
    return query;
}

void TOracleScript::endTransaction(TransactionEnd end)
{
    if (loggedOff_ || end == TransactionEnd::None)
        return;
    if (end == TransactionEnd::Commit)
        session_->commit();
    else
        session_->rollback();
}

// SPOOL file [CREATE|REPLACE|APPEND], SPOOL OFF, and SPOOL alone, which says where the output goes.
void TOracleScript::spool(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> words = commandWords(command.sendText);
    if (words.empty()) {
        writeOwn(spool_ ? "Spooling to " + spool_->path() + "." : std::string("Not spooling."));
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "OFF", 3)) {
        closeSpool(&command, path);
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "OUT", 3)) {
        reportFailure(command, path, QStringLiteral("SPOOL OUT is not supported: nothing is printed here."));
        return;
    }
    SpoolFile::Mode mode = SpoolFile::Mode::Replace;
    if (words.size() == 2 && abbreviatesKeyword(words[1], "CREATE", 3))
        mode = SpoolFile::Mode::Create;
    else if (words.size() == 2 && abbreviatesKeyword(words[1], "APPEND", 3))
        mode = SpoolFile::Mode::Append;
    else if (words.size() > 2 || (words.size() == 2 && !abbreviatesKeyword(words[1], "REPLACE", 3))) {
        reportFailure(command, path, QStringLiteral("SPOOL takes a file name, then CREATE, REPLACE or APPEND."));
        return;
    }
    closeSpool(&command, path);
    try {
        spool_ = std::make_unique<SpoolFile>(spoolPath(words[0]), mode);
        output_.spoolTo(spool_.get());
    } catch (const std::runtime_error& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
        reactTo(osError_);
    }
}

// command is none at the end of the run, where a failure is only said.
void TOracleScript::closeSpool(const ScriptCommand* command, const std::string& path)
{
    if (!spool_)
        return;
    output_.spoolTo(nullptr);
    spool_->close();
    const std::string failure = spool_->failure();
    spool_.reset();
    if (failure.empty())
        return;
    if (!command)
        return writeOwn(failure);
    reportFailure(*command, path, QString::fromStdString(failure));
    reactTo(osError_);
}

// A spool file that could not be written is given up; the command during which it failed fails with it.
void TOracleScript::checkSpool(const ScriptCommand& command, const std::string& path)
{
    if (spool_ && !spool_->failure().empty())
        closeSpool(&command, path);
}

// Before the command is echoed, so that its password is blanked there too.
void TOracleScript::maskConnectPasswords(const ScriptCommand& command)
{
    const QString text = QString::fromStdString(command.sendText).trimmed();
    QStringList passwords = {LogonString::parse(text).password};
    // With a quote left open, where the password ends cannot be told: all after the first '/' is one.
    if (text.count(u'"') % 2 != 0 && text.contains(u'/'))
        passwords.append(text.mid(text.indexOf(u'/') + 1));
    passwords += connectionPasswords(LogonString::parse(text).database);
    session_->addMaskedPasswords(passwords);
}

// CONNECT [user[/password]][@database]: the work so far is committed, as SQL*Plus does, and the session
// logs on anew; without a database, to the one it is on. A script is never asked for a password; a
// CONNECT refused for that, or for a role, logs off as a failed one does.
void TOracleScript::connectAgain(const ScriptCommand& command, const std::string& path)
{
    const QString text = QString::fromStdString(command.sendText).trimmed();
    static const QRegularExpression role(QStringLiteral("\\s+AS\\s+\\w+$"), QRegularExpression::CaseInsensitiveOption);
    const LogonString logon = LogonString::parse(text);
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
    const QString database = logon.database.isEmpty() ? session_->database() : logon.database;
    try {
        if (!loggedOff_)
            session_->commit();
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    // SQL*Plus leaves the old session before it tries the new one: what follows a refused CONNECT must
    // not run as the user before it.
    if (!refusal.isEmpty()) {
        session_->LogOff();
        loggedOff_ = true;
        reportFailure(command, path, refusal);
        return;
    }
    try {
        session_->logOnAgain(logon.username, logon.password, database);
        loggedOff_ = false;
        defineLogonVariables();
        writeOwn(std::string_view("Connected."));
    } catch (const std::runtime_error& error) {
        loggedOff_ = true;
        reportFailure(command, path, QString::fromUtf8(error.what()));
        return;
    }
    // As SQL*Plus does, the new session writes its DBMS_OUTPUT as the old one did.
    try {
        if (settings_.serverOutput.on)
            session_->setServerOutput(true, settings_.serverOutput.size);
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
}

// DISCONNECT commits, as SQL*Plus does, and logs off; the commands after it fail until a CONNECT.
void TOracleScript::disconnect(const ScriptCommand& command, const std::string& path)
{
    if (reportIfLoggedOff(command, path))
        return;
    try {
        session_->commit();
    } catch (const CommandError& error) {
        write(QString::fromUtf8(error.what()));
    }
    session_->LogOff();
    loggedOff_ = true;
    writeOwn(std::string_view("Disconnected."));
}

bool TOracleScript::reportIfLoggedOff(const ScriptCommand& command, const std::string& path)
{
    if (!loggedOff_)
        return false;
    reportFailure(command, path, QStringLiteral("Not connected: the script logged off; a CONNECT logs it on again."));
    return true;
}

// EXECUTE call: the call in a PL/SQL block, where the database has PL/SQL or may have it (Oracle, ODBC).
void TOracleScript::executeCall(const ScriptCommand& command, const std::string& path)
{
    if (!loggedOff_ && !session_->runsPlSql()) {
        reportFailure(command, path,
                      QStringLiteral("EXECUTE is not supported on this database: it runs a PL/SQL call, and only "
                                     "Oracle has PL/SQL."));
        return;
    }
    if (command.sendText.empty()) {
        reportFailure(command, path, QStringLiteral("EXECUTE needs a PL/SQL statement to run."));
        return;
    }
    ScriptCommand block = command;
    block.kind = ScriptCommand::Kind::PlSql;
    block.client = ScriptCommand::ClientKind::None;
    block.sendText = "BEGIN " + command.sendText + "; END;";
    runSql(block, path);
}

// SHOW ERRORS, USER, SPOOL, ALL and the SET options the runner holds.
void TOracleScript::show(const ScriptCommand& command, const std::string& path)
{
    const std::vector<std::string> words = commandWords(command.sendText);
    if (words.empty()) {
        reportFailure(command, path,
                      QStringLiteral("SHOW needs the name of what to show: ERRORS, USER, ALL or "
                                     "an option of SET."));
        return;
    }
    if (abbreviatesKeyword(words[0], "ERRORS", 3)) {
        showErrors(command, path, words);
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "USER", 4)) {
        write(QStringLiteral("USER is \"%1\"").arg(session_->username()));
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "SPOOL", 3)) {
        writeOwn(spool_ ? "spool ON: " + spool_->path() : std::string("spool OFF"));
        return;
    }
    if (words.size() == 1 && abbreviatesKeyword(words[0], "ALL", 3)) {
        for (const std::string& line : shownSettings(settings_))
            writeOwn(line);
        return;
    }
    if (const std::optional<std::string> line = words.size() == 1 ? shownSetting(settings_, words[0]) : std::nullopt) {
        writeOwn(*line);
        return;
    }
    reportFailure(command, path,
                  QStringLiteral("SHOW %1 is not supported.").arg(QString::fromStdString(command.sendText)));
}

// SHOW ERRORS [type name]: of the stored object named, else of the one the script created last.
void TOracleScript::showErrors(const ScriptCommand& command, const std::string& path,
                               const std::vector<std::string>& words)
{
    if (reportIfLoggedOff(command, path))
        return;
    std::pair<std::string, std::string> object;
    if (words.size() > 1) {
        std::string type;
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (!type.empty())
                type += ' ';
            type += sqltext::upperCase(words[i]);
        }
        object = {type, words.size() > 2 ? words.back() : std::string()};
        if (object.second.empty()) {
            reportFailure(command, path, QStringLiteral("SHOW ERRORS takes the type and the name of an object."));
            return;
        }
    } else if (storedObject_) {
        object = *storedObject_;
    } else {
        writeOwn(std::string_view("No errors."));
        return;
    }
    try {
        const QString type = QString::fromStdString(object.first);
        const QString name = QString::fromStdString(object.second);
        for (const QString& line : compileErrorLines(type, name, session_->compileErrors(type, name)))
            write(line);
    } catch (const CommandError& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

void TOracleScript::rememberStoredObject(const ScriptCommand& command, const SqlKind& kind)
{
    if (kind.verb != SqlVerb::Create)
        return;
    std::pair<std::string, std::string> object = storedObjectOf(command.sendText, kind.object);
    if (!object.second.empty())
        storedObject_ = std::move(object);
}

void TOracleScript::describe(const ScriptCommand& command, const std::string& path)
{
    if (reportIfLoggedOff(command, path))
        return;
    const std::string& object = command.sendText;
    if (object.empty()) {
        reportFailure(command, path, QStringLiteral("DESCRIBE needs the name of a table or view."));
        return;
    }
    try {
        const std::optional<std::vector<ColumnDescription>> columns =
            session_->describe(QString::fromStdString(object));
        if (!columns) {
            reportFailure(
                command, path,
                QStringLiteral("There is no table or view %1 to describe.").arg(QString::fromStdString(object)));
            return;
        }
        for (const QString& line : describeLines(*columns))
            write(line);
    } catch (const CommandError& error) {
        reportFailure(command, path, QString::fromUtf8(error.what()));
    }
}

}  // namespace zeltorav::oracle
