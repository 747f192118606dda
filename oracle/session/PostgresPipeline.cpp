#include "oracle/session/PostgresPipeline.h"

#include "oracle/session/PostgresSavepoint.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <poll.h>

namespace zeltorav::oracle {
namespace {

// Enough to keep a long link busy; small enough that a script of a million commands keeps memory flat.
constexpr std::size_t windowCommands = 1000;
constexpr std::size_t windowBytes = 4 << 20;
// A sync now and then makes the server send its answers while the script goes on being sent.
constexpr std::size_t commandsPerSync = 100;

// The failure of a command as Qt's driver words it for a query: the server's message, then its SQLSTATE.
QString resultMessage(const PGresult* result)
{
    QString message = QString::fromUtf8(PQresultErrorMessage(result));
    if (const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
        message += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
    return message.trimmed();
}

}  // namespace

bool PostgresPipeline::supported(pg_conn* handle)
{
    return PQlibVersion() >= 140000 && PQserverVersion(handle) >= 140000;
}

PostgresPipeline::PostgresPipeline(pg_conn* handle) : handle_(handle) {}

PostgresPipeline::~PostgresPipeline() = default;

// Should anything fail here, the pipeline is broken from the start: its commands fail with libpq's reason.
void PostgresPipeline::enter()
{
    active_ = true;
    broken_ = PQenterPipelineMode(handle_) != 1 || PQsetnonblocking(handle_, 1) != 0;
}

void PostgresPipeline::send(const std::string& text)
{
    unsent_.push_back(Command{text, {}});
    pump();
}

std::optional<CommandOutcome> PostgresPipeline::take(bool wait)
{
    if (done_.empty()) {
        pump();
        while (wait && done_.empty() && !inFlight_.empty() && !broken_)
            serve(true);
    }
    if (done_.empty())
        return std::nullopt;
    std::optional<CommandOutcome> outcome(std::move(done_.front()));
    done_.pop_front();
    if (outcome->failed())
        holding_ = false;
    return outcome;
}

void PostgresPipeline::leave()
{
    if (!active_)
        return;
    unsent_.clear();
    holding_ = true;
    while (!steps_.empty() && !broken_)
        serve(true);
    PQsetnonblocking(handle_, 0);
    PQexitPipelineMode(handle_);
    unsent_.clear();
    inFlight_.clear();
    done_.clear();
    steps_.clear();
    active_ = broken_ = holding_ = skipping_ = false;
    bytesInFlight_ = 0;
    commandsSinceSync_ = 0;
    syncedLast_ = true;
    answersDue_ = false;
}

bool PostgresPipeline::takeServerMessage(const QString& message)
{
    if (!active_ || skipping_ || steps_.empty() || steps_.front() == Step::Sync || inFlight_.empty())
        return false;
    inFlight_.front().outcome.serverMessages.push_back(message);
    return true;
}

void PostgresPipeline::settle()
{
    while (active_ && skipping_ && !broken_)
        serve(true);
}

void PostgresPipeline::pump()
{
    if (!active_)
        return;
    // On a broken link what the runner sends after the break fails as what was sent before it.
    if (broken_)
        return breakDown();
    while (!broken_ && !holding_ && !unsent_.empty()) {
        while (windowFull() && !broken_ && !holding_)
            serve(true);
        if (broken_ || holding_)
            break;
        Command command = std::move(unsent_.front());
        unsent_.pop_front();
        sendCommand(std::move(command));
    }
    // libpq sends at each sync (or when its buffer is full) and the server answers at each: reading in
    // between would only cost a system call per command.
    if (answersDue_)
        serve(false);
}

bool PostgresPipeline::windowFull() const
{
    return !inFlight_.empty() && (inFlight_.size() >= windowCommands || bytesInFlight_ >= windowBytes);
}

void PostgresPipeline::sendCommand(Command command)
{
    bytesInFlight_ += command.text.size();
    inFlight_.push_back(std::move(command));
    sendStep(Step::Command, inFlight_.back().text.c_str());
    // Unnamed statements, parsed anew each time: a statement kept by name would be the server connection's,
    // which a pooler hands to other clients between transactions and may reset (DISCARD ALL).
    sendStep(Step::Release, commandSavepoint::release);
    sendStep(Step::Savepoint, commandSavepoint::set);
    if (++commandsSinceSync_ >= commandsPerSync)
        sendSync();
}

void PostgresPipeline::sendStep(Step step, const char* text)
{
    if (broken_)
        return;
    if (PQsendQueryParams(handle_, text, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        return breakDown();
    steps_.push_back(step);
    syncedLast_ = false;
}

void PostgresPipeline::sendSync()
{
    if (broken_)
        return;
    if (PQpipelineSync(handle_) != 1)
        return breakDown();
    steps_.push_back(Step::Sync);
    syncedLast_ = true;
    answersDue_ = true;
    commandsSinceSync_ = 0;
}

// Sends what libpq holds and reads what has come; with block, first waits until the socket can do either.
void PostgresPipeline::serve(bool block)
{
    if (broken_)
        return;
    if (block && !syncedLast_)
        sendSync();
    answersDue_ = false;
    const int unsentLeft = PQflush(handle_);
    if (unsentLeft < 0)
        return breakDown();
    if (block) {
        pollfd socket{PQsocket(handle_), static_cast<short>(POLLIN | (unsentLeft ? POLLOUT : 0)), 0};
        // TLS may hold answers already off the socket, which poll cannot see: then it only naps.
        const int timeout = PQsslInUse(handle_) ? 1 : -1;
        // A signal (a stop asked for) only wakes the wait; the server's answer to a cancel ends it.
        while (poll(&socket, 1, timeout) < 0 && errno == EINTR) {
        }
    }
    if (PQconsumeInput(handle_) != 1)
        return breakDown();
    readResults();
}

void PostgresPipeline::readResults()
{
    while (!broken_ && !steps_.empty() && !PQisBusy(handle_)) {
        if (PQstatus(handle_) == CONNECTION_BAD)
            return breakDown();
        if (PGresult* result = PQgetResult(handle_))
            handleResult(result);
        else
            finishStep();
    }
    if (!broken_ && PQstatus(handle_) == CONNECTION_BAD)
        breakDown();
}

void PostgresPipeline::handleResult(pg_result* result)
{
    switch (PQresultStatus(result)) {
    case PGRES_PIPELINE_SYNC:
        if (steps_.front() == Step::Sync)
            steps_.pop_front();
        break;
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
        if (*PQcmdTuples(result))
            stepRows_ = std::atoll(PQcmdTuples(result));
        break;
    case PGRES_BAD_RESPONSE:
    case PGRES_NONFATAL_ERROR:
    case PGRES_FATAL_ERROR:
        if (stepFailure_.isEmpty())
            stepFailure_ = resultMessage(result);
        break;
    default: break;
    }
    PQclear(result);
}

// A statement's results are all read.
void PostgresPipeline::finishStep()
{
    const Step step = steps_.front();
    steps_.pop_front();
    const QString failure = std::exchange(stepFailure_, QString());
    const long long rows = std::exchange(stepRows_, -1);
    if (skipping_) {
        // Should the return fail, the transaction stays failed, and the server says so to what follows.
        if (step == Step::ReturnToSavepoint)
            skipping_ = false;
        return;
    }
    if (step == Step::Sync || step == Step::ReturnToSavepoint || inFlight_.empty())
        return;
    if (!failure.isEmpty())
        return failFront(failure);
    if (step == Step::Command) {
        inFlight_.front().outcome.rowCount = rows;
    } else if (step == Step::Savepoint) {
        bytesInFlight_ -= inFlight_.front().text.size();
        done_.push_back(std::move(inFlight_.front().outcome));
        inFlight_.pop_front();
    }
}

// What was sent behind the failed command is skipped by the server up to the next sync, and fails in the
// failed transaction after it: all of it goes again, after the return to the savepoint before the failure.
void PostgresPipeline::failFront(const QString& message)
{
    Command failed = std::move(inFlight_.front());
    inFlight_.pop_front();
    failed.outcome.failure = message;
    done_.push_back(std::move(failed.outcome));
    while (!inFlight_.empty()) {
        inFlight_.back().outcome = {};
        unsent_.push_front(std::move(inFlight_.back()));
        inFlight_.pop_back();
    }
    bytesInFlight_ = 0;
    skipping_ = true;
    holding_ = true;
    sendSync();
    sendStep(Step::ReturnToSavepoint, commandSavepoint::returnTo);
    sendSync();
}

// The link is gone: every command not taken fails with libpq's reason.
void PostgresPipeline::breakDown()
{
    broken_ = true;
    QString reason = QString::fromUtf8(PQerrorMessage(handle_)).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("the connection to the server was lost");
    for (std::deque<Command>* commands : {&inFlight_, &unsent_}) {
        for (Command& command : *commands) {
            command.outcome.failure = reason;
            done_.push_back(std::move(command.outcome));
        }
        commands->clear();
    }
    steps_.clear();
    bytesInFlight_ = 0;
    holding_ = skipping_ = false;
}

}  // namespace zeltorav::oracle
