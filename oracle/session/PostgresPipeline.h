#pragma once

#include "oracle/session/CommandOutcome.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

struct pg_conn;
struct pg_result;

namespace zeltorav::oracle {

// libpq's pipeline mode on a connection that holds the command savepoint in an open transaction: each
// command goes out with the savepoint's move behind it (RELEASE, SAVEPOINT) without waiting for the
// answers of those before it, and each goes by the extended protocol, so that a text of two statements
// fails whole. After a failure the server skips what is queued behind it; the pipeline returns to the
// savepoint at once and sends the skipped commands again once the failure has been taken, so that every
// command ends as it would have alone. A window of commands and bytes in flight keeps memory flat; the
// socket is served both ways meanwhile, so sending never waits on answers nobody reads.
class PostgresPipeline {
public:
    // Whether both libpq and the server know pipeline mode (PostgreSQL 14 and later).
    static bool supported(pg_conn* handle);

    explicit PostgresPipeline(pg_conn* handle);
    ~PostgresPipeline();
    PostgresPipeline(const PostgresPipeline&) = delete;
    PostgresPipeline& operator=(const PostgresPipeline&) = delete;

    bool active() const { return active_; }
    // Enters pipeline mode; the connection must have no command under way.
    void enter();
    // Queues the command (one statement, LF line ends) and sends what the window lets go.
    void send(const std::string& text);
    // The outcome of the oldest command not taken yet; with wait, waits for it while one is outstanding.
    // Empty when none is ready (or, with wait, none is outstanding).
    std::optional<CommandOutcome> take(bool wait);
    // Forgets the commands not sent yet and those not taken, waits for what is in flight and leaves
    // pipeline mode. The work of the commands that ran stays in the transaction.
    void leave();
    // Takes what the server reports while a command of the pipeline is read; false when none is.
    bool takeServerMessage(const QString& message);
    // Waits until a failure found has been undone on the server, which tells whether the link still holds.
    void settle();

private:
    enum class Step { Command, Release, Savepoint, Sync, ReturnToSavepoint };
    struct Command {
        std::string text;
        CommandOutcome outcome;
    };

    void pump();
    void sendCommand(Command command);
    void sendStep(Step step, const char* text);
    void sendSync();
    void serve(bool block);
    void readResults();
    void handleResult(pg_result* result);
    void finishStep();
    void failFront(const QString& message);
    void breakDown();
    bool windowFull() const;

    pg_conn* handle_;
    bool active_ = false;
    // The link failed: nothing more goes out, what is outstanding fails with the reason.
    bool broken_ = false;
    // A failure was found and its outcome not taken yet: nothing goes out meanwhile.
    bool holding_ = false;
    // From a failure to the return to the savepoint that follows it, every answer is of a skipped step.
    bool skipping_ = false;
    std::deque<Command> unsent_;
    std::deque<Command> inFlight_;
    std::deque<CommandOutcome> done_;
    std::deque<Step> steps_;
    std::size_t bytesInFlight_ = 0;
    std::size_t commandsSinceSync_ = 0;
    bool syncedLast_ = true;
    // A sync has gone out since the socket was last served.
    bool answersDue_ = false;
    // The step's first error, and its row count, while its results are read.
    QString stepFailure_;
    long long stepRows_ = -1;
};

}  // namespace zeltorav::oracle
