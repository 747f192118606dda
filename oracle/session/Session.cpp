/*
 * Keeps one named Qt SQL connection and passes work on to the backend chosen from the database
 * text. LogOn registers and opens the connection, builds the backend over it and only then lets
 * cancel reach it; releaseConnection takes all this down again after a logoff, a failed logon or a
 * lost link. Calls that run commands get the open backend first and then hold a BusyScope, which
 * signals the wait and turns Qt's messages into serverMessage.
 */
#include "oracle/session/Session.h"

#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/DatabaseText.h"
#include "oracle/session/BackendType.h"
#include "oracle/session/DatabaseBackend.h"
#include "oracle/session/DriverMessages.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QStringList>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zeltorav::oracle {
namespace {

QString uniqueConnectionName()
{
    // Qt keeps its connections in one registry by name, so two sessions must not share one; the
    // atomic counter gives zeltorav.session.1, zeltorav.session.2 and so on, also when sessions
    // are created on different threads.
    static std::atomic<int> sessions{0};
    return QStringLiteral("zeltorav.session.%1").arg(++sessions);
}

std::runtime_error missingDriver(const DatabaseForm& form, const BackendType& type, const QString& shownDatabase)
{
    const QString reason = !type.missingDriverAdvice.isEmpty()
                               ? type.missingDriverAdvice
                               : QStringLiteral("the Qt SQL driver %1 is not installed (installed: %2).")
                                     .arg(form.driverName, QSqlDatabase::drivers().join(QStringLiteral(", ")));
    return std::runtime_error(QStringLiteral("Cannot log on to \"%1\": %2").arg(shownDatabase, reason).toStdString());
}

std::string withLineFeeds(const std::string& text)
{
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays, so "a\r\nb\rc" becomes
        // "a\nb\rc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        converted.push_back(text[i]);
    }
    return converted;
}

}  // namespace

// Says that the session waits for the database while it is in scope.
// While in scope, what Qt says on this thread is taken for the driver's: the session is inside a call of
// its database. Outside such calls Qt's messages are the window's own and go where they always go.
class TOracleSession::BusyScope {
public:
    explicit BusyScope(TOracleSession& session)
        : session_(session), driverMessages_([this](const QString& message) { session_.tellServerMessage(message); })
    {
        emit session_.busyChanged(true);
    }
    ~BusyScope() { emit session_.busyChanged(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TOracleSession& session_;
    DriverMessageListener driverMessages_;
};

TOracleSession::TOracleSession(QObject* parent) : QObject(parent), connectionName_(uniqueConnectionName()) {}

TOracleSession::~TOracleSession()
{
    LogOff();
}

void TOracleSession::setLogon(const QString& username, const QString& password, const QString& database)
{
    username_ = username;
    password_ = password;
    // Starts the mask anew with the password given and those inside the database text; passwords
    // added earlier are gone unless the caller restores them, as logOnAgain does.
    mask_.setPasswords(QStringList{password} + connectionPasswords(database));
    database_ = database;
}

QString TOracleSession::username() const
{
    return username_;
}

QString TOracleSession::database() const
{
    return database_;
}

bool TOracleSession::Connected() const
{
    // The order matters: without a backend there may be no registered connection to ask, and alive
    // is asked only of a connection Qt holds to be open.
    return backend_ && connection().isOpen() && backend_->alive();
}

void TOracleSession::LogOn()
{
    // Comes before the checks that can throw, so that a refused logon leaves the session logged
    // off and not on the former database.
    LogOff();

    const QString shown = shownDatabase();
    if (shown.isEmpty())
        throw std::runtime_error("Cannot log on: no database was given.");
    if (const std::optional<QString> scheme = unknownSchemeOf(database_))
        // Only the scheme is shown: where such an address keeps its password is not known.
        throw std::runtime_error(QStringLiteral("Cannot log on to a %1 database: Zeltorav does not know this kind "
                                                "of database. The database is written as one of: %2.")
                                     .arg(*scheme, acceptedDatabaseForms())
                                     .toStdString());
    const DatabaseForm& form = databaseFormOf(database_);
    const BackendType& type = backendTypeOf(form.kind);
    if (!QSqlDatabase::isDriverAvailable(form.driverName))
        throw missingDriver(form, type, shown);

    const BusyScope busy(*this);
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(form.driverName, connectionName_);
        type.configure(db, {form, database_, databaseAddressOf(database_), username_, password_, logonTimeoutSeconds});
        // The time spent in open decides the wording: a refusal after 300 ms shows the driver's
        // message alone, a failure after 10000 ms or more also gets "(no answer within 10
        // seconds)".
        QElapsedTimer waited;
        waited.start();
        if (!db.open()) {
            const QString as = username_.isEmpty() ? QString() : QStringLiteral(" as %1").arg(username_);
            // The drivers' own word for it is a bare "timeout expired".
            const QString silence = waited.elapsed() >= logonTimeoutSeconds * 1000LL
                                        ? QStringLiteral(" (no answer within %1 seconds)").arg(logonTimeoutSeconds)
                                        : QString();
            throw std::runtime_error(
                QStringLiteral("Cannot log on to \"%1\"%2: %3%4")
                    .arg(shown, mask_.apply(as), mask_.apply(DatabaseBackend::messageOf(db.lastError())), silence)
                    .toStdString());
        }
        backend_ = type.open(db, mask_, shown);
        backend_->onServerMessage([this](const QString& message) { tellServerMessage(message); });
        connectedType_ = &type;
        // Comes last, so that a cancel from another thread never meets a backend still being set
        // up.
        cancelTarget_.set(backend_.get());
    } catch (...) {
        // The local connection object is already destroyed when the handler runs, so removing the
        // connection finds no copy of it held by this function.
        releaseConnection();
        throw;
    }
}

void TOracleSession::LogOff()
{
    // Only a living connection is prepared for the logoff; the release follows in either case and
    // clears what a lost link or a partial logon left.
    if (Connected())
        backend_->prepareLogOff();
    releaseConnection();
}

void TOracleSession::logOnToDatabase(const QString& name)
{
    // The other database's text must be worked out before LogOn, which destroys the backend that
    // knows how to form it.
    const QString other = backend().databaseNamed(database_, name);
    if (other.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Cannot log on to another database from \"%1\": its database text names no database.")
                .arg(shownDatabase())
                .toStdString());
    setLogon(username_, password_, other);
    LogOn();
}

void TOracleSession::logOnAgain(const QString& username, const QString& password, const QString& database)
{
    // setLogon replaces the mask, so the earlier one is kept aside and put back, and the new
    // passwords are added to it. Without this, a password used before a script's CONNECT would
    // show again in later messages.
    const PasswordMask earlier = mask_;
    setLogon(username, password, database);
    mask_ = earlier;
    addMaskedPasswords(QStringList{password} + connectionPasswords(database));
    LogOn();
}

void TOracleSession::logOnAgainWithSamePassword(const QString& username, const QString& database)
{
    // The argument refers to the stored password itself; setLogon then assigns the member to
    // itself, which leaves it as it was.
    logOnAgain(username, password_, database);
}

void TOracleSession::addMaskedPasswords(const QStringList& passwords)
{
    mask_.addPasswords(passwords);
}

std::optional<std::vector<ColumnDescription>> TOracleSession::describe(const QString& object)
{
    // Fetched before the busy scope, as in the other calls: when not logged on this throws before
    // any busy signal goes out.
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    return open.describe(object);
}

bool TOracleSession::runsPlSql() const
{
    return backend_ && backend_->runsPlSql();
}

std::vector<CompileError> TOracleSession::compileErrors(const QString& type, const QString& name)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    return open.compileErrors(type, name);
}

void TOracleSession::setServerOutput(bool on, std::optional<int> size)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    open.setServerOutput(on, size);
}

std::vector<QString> TOracleSession::takeServerOutput()
{
    DatabaseBackend& open = backend();
    return open.takeServerOutput();
}

void TOracleSession::endIfConnectionLost(const QString& reason)
{
    // Returns as well when nothing is logged on, so a second call after the same loss does not
    // throw again: the release below has emptied the backend.
    if (!backend_ || Connected())
        return;
    releaseConnection();
    throw std::runtime_error(QStringLiteral("The connection to \"%1\" was lost: %2\nThe script was "
                                            "stopped; what it had not committed is not kept.")
                                 .arg(shownDatabase(), mask_.apply(reason))
                                 .toStdString());
}

Dialect TOracleSession::dialect() const
{
    // While logged on, the type actually connected counts, since setLogon may already have stored
    // the text of another database; otherwise the stored text decides.
    if (connectedType_)
        return connectedType_->dialect;
    return backendTypeOf(databaseFormOf(database_).kind).dialect;
}

QSqlDatabase TOracleSession::connection() const
{
    // The false keeps Qt from opening a closed connection on lookup; with the default, merely
    // asking whether the session is connected could reconnect it.
    return QSqlDatabase::database(connectionName_, false);
}

QSqlQuery TOracleSession::execute(const std::string& sendText, const SqlKind& kind)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    // Generated scripts end every line with CR LF; the database gets LF, as from a script typed in.
    if (sendText.find('\r') != std::string::npos)
        return open.execute(withLineFeeds(sendText), kind);
    return open.execute(sendText, kind);
}

QSqlQuery TOracleSession::executeBound(const std::string& sendText, const SqlKind& kind,
                                       std::vector<BoundValue>& values)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    return open.executeBound(withLineFeeds(sendText), kind, values);
}

long long TOracleSession::copy(const std::string& sendText, const SqlKind& kind, const CopyInput& input,
                               const std::function<void(const QString&)>& rowOutput)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    // Only the command's own text has its line ends converted; the rows of the input are handed on
    // as they are.
    return open.copy(withLineFeeds(sendText), kind, input, rowOutput);
}

void TOracleSession::finishCommand(QSqlQuery& query)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    open.finishCommand(query);
}

bool TOracleSession::sendsAhead(const SqlKind& kind, const std::string& sendText) const
{
    // The backend's verdict on the kind comes first and the setting cannot override it. With
    // Pipelining off, the text must also be one whose sending alone saves round trips.
    return backend_ && backend_->isOpen() && backend_->sendsAhead(kind)
           && (Pipelining || backend_->sentAloneSavesRoundTrips(sendText));
}

void TOracleSession::send(const std::string& sendText, const SqlKind& kind)
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    if (sendText.find('\r') != std::string::npos)
        return open.send(withLineFeeds(sendText), kind);
    open.send(sendText, kind);
}

// Also once the link is gone: the commands in flight then fail with the reason, which the run reports as
// the loss of the connection.
std::optional<CommandOutcome> TOracleSession::takeOutcome(bool wait)
{
    // Tests the pointer instead of calling backend(), which throws on a closed connection and
    // would hide the outcomes still to be taken.
    if (!backend_)
        return std::nullopt;
    const BusyScope busy(*this);
    return backend_->takeOutcome(wait);
}

void TOracleSession::dropUnsent()
{
    // With no open backend this does nothing instead of throwing, so it can be called while
    // cleaning up after a loss.
    if (backend_ && backend_->isOpen())
        backend_->dropUnsent();
}

void TOracleSession::cancel() noexcept
{
    // Goes through the cancel target and not backend_, which the session's own thread may be
    // replacing at this moment.
    cancelTarget_.use([](DatabaseBackend* open) { open->cancel(); });
}

void TOracleSession::commit()
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    open.commit();
}

void TOracleSession::rollback()
{
    DatabaseBackend& open = backend();
    const BusyScope busy(*this);
    open.rollback();
}

void TOracleSession::tellServerMessage(const QString& message)
{
    // Qt messages caused by the receivers are kept from the driver listener while the signal runs;
    // otherwise a warning from a receiver would come back here as a further server message.
    const DriverMessagePause pause;
    emit serverMessage(message);
}

bool TOracleSession::backslashStrings() const
{
    return backend_ && backend_->backslashStrings();
}

const PasswordMask& TOracleSession::passwordMask() const
{
    return mask_;
}

QString TOracleSession::shownDatabase() const
{
    // Secrets are cut out by the form of the text first, then the known passwords are blanked
    // wherever else they occur. A text of blanks alone comes out empty, which LogOn reports as no
    // database given.
    return mask_.apply(withoutConnectionSecrets(database_.trimmed()));
}

DatabaseBackend& TOracleSession::backend()
{
    // Checks that the backend is open without calling Connected, so a link lost unnoticed passes
    // here and shows up as a failed command, after which endIfConnectionLost tests it.
    if (!backend_ || !backend_->isOpen())
        throw std::runtime_error("The session is not logged on to a database.");
    return *backend_;
}

void TOracleSession::releaseConnection()
{
    // What closing and removing the connection may say is the driver's.
    const DriverMessageListener driverMessages([this](const QString& message) { tellServerMessage(message); });
    // The backend holds the connection too and must let it go before it is removed.
    cancelTarget_.clear();
    // The cancel target has been cleared by now, so a later cancel cannot reach the backend
    // destroyed here.
    backend_.reset();
    connectedType_ = nullptr;
    // The name is not registered when the logon failed before addDatabase or none was tried; the
    // release then has nothing to close and may be called any number of times.
    if (QSqlDatabase::contains(connectionName_)) {
        // The temporary connection object ends with this statement; Qt warns when a copy is still
        // in use as the connection is removed.
        connection().close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

}  // namespace zeltorav::oracle
