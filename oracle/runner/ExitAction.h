#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zeltorav::oracle {

enum class TransactionEnd { None, Commit, Rollback };

// What EXIT, or WHENEVER ... EXIT, does: ends the run with a status, after committing or rolling back.
struct ExitAction {
    // SUCCESS 0, FAILURE 1, WARNING 2 or the number given; none when EXIT names no status, which leaves
    // the status to the caller's own rule.
    std::optional<int> status;
    // EXIT :name: the bind variable whose value is the status.
    std::string statusVariable;
    TransactionEnd end = TransactionEnd::Commit;
    bool operator==(const ExitAction&) const = default;
};

// COMMIT or ROLLBACK as EXIT and WHENEVER take them, cut down to no fewer than four letters; none for any
// other word.
std::optional<TransactionEnd> transactionEndOf(std::string_view word);

// EXIT's argument: [SUCCESS|FAILURE|WARNING|n|:name|SQL.SQLCODE|OSCODE] [COMMIT|ROLLBACK]. SQL.SQLCODE and OSCODE
// exit with FAILURE: errors here carry a message, not a code. A message when the argument is not of this form.
std::variant<ExitAction, std::string> parseExit(std::string_view argument);

// What to do after a failed SQL command (SQLERROR) or a failure of the system (OSERROR).
struct ErrorReaction {
    std::optional<ExitAction> exit;             // none: CONTINUE
    TransactionEnd end = TransactionEnd::None;  // CONTINUE's COMMIT, ROLLBACK or NONE
    bool operator==(const ErrorReaction&) const = default;
};

struct WheneverCommand {
    bool sqlError = true;  // SQLERROR, else OSERROR
    ErrorReaction reaction;
};

// WHENEVER's argument: {SQLERROR|OSERROR} {EXIT [status] [COMMIT|ROLLBACK] | CONTINUE [COMMIT|ROLLBACK|NONE]}.
std::variant<WheneverCommand, std::string> parseWhenever(std::string_view argument);

}  // namespace zeltorav::oracle
