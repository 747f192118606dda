/*
 * Turns the arguments of EXIT and WHENEVER into values that say how a run ends or goes on after an
 * error. Both parsers split the argument into words and share exitOf, which reads an optional
 * status and then an optional COMMIT or ROLLBACK. A result is either the parsed value or a message
 * for the user; nothing is carried out here and no state is kept.
 */
#include "oracle/runner/ExitAction.h"

#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"

#include <vector>

namespace zeltorav::oracle {
namespace {

std::optional<int> statusOf(const std::string& word)
{
    const std::string upper = sqltext::upperCase(word);
    if (upper == "SUCCESS")
        return 0;
    if (upper == "FAILURE" || upper == "SQL.SQLCODE" || upper == "OSCODE")
        return 1;
    if (upper == "WARNING")
        return 2;
    long long number = 0;
    if (parseNumber(word, number))
        return int(number);
    return std::nullopt;
}

std::variant<ExitAction, std::string> exitOf(const std::vector<std::string>& words, std::size_t at, const char* command)
{
    ExitAction action;
    // A lone ":" names no variable, so it falls through to statusOf, which refuses it.
    if (at < words.size() && words[at].size() > 1 && words[at].starts_with(':')) {
        action.statusVariable = words[at].substr(1);
        ++at;
    } else if (at < words.size() && !transactionEndOf(words[at])) {
        // Reached only by a word that is no COMMIT or ROLLBACK, so that "EXIT COMMIT" leaves the
        // status unset.
        action.status = statusOf(words[at]);
        if (!action.status)
            return std::string(command) + " takes SUCCESS, FAILURE, WARNING or a number as the exit status, not \""
                   + words[at] + "\".";
        ++at;
    }
    // For "2 ROLLBACK" at is now 1 and the end becomes Rollback; for "2" alone the struct's
    // default, Commit, stays.
    if (at < words.size()) {
        const std::optional<TransactionEnd> end = transactionEndOf(words[at]);
        if (!end)
            return std::string(command) + " takes COMMIT or ROLLBACK after the exit status, not \"" + words[at] + "\".";
        action.end = *end;
        ++at;
    }
    if (at < words.size())
        return std::string(command) + " takes nothing after COMMIT or ROLLBACK: \"" + words[at] + "\".";
    return action;
}

}  // namespace

std::optional<TransactionEnd> transactionEndOf(std::string_view word)
{
    if (abbreviatesKeyword(word, "COMMIT", 4))
        return TransactionEnd::Commit;
    if (abbreviatesKeyword(word, "ROLLBACK", 4))
        return TransactionEnd::Rollback;
    return std::nullopt;
}

std::variant<ExitAction, std::string> parseExit(std::string_view argument)
{
    return exitOf(argumentWords(argument, Quoting::SqlPlus), 0, "EXIT");
}

std::variant<WheneverCommand, std::string> parseWhenever(std::string_view argument)
{
    const std::vector<std::string> words = argumentWords(argument, Quoting::SqlPlus);
    const std::string usage =
        "WHENEVER takes SQLERROR or OSERROR, then EXIT [SUCCESS|FAILURE|WARNING|n] "
        "[COMMIT|ROLLBACK] or CONTINUE [COMMIT|ROLLBACK|NONE].";
    if (words.size() < 2)
        return usage;
    WheneverCommand command;
    const std::string kind = sqltext::upperCase(words[0]);
    if (kind == "OSERROR")
        command.sqlError = false;
    else if (kind != "SQLERROR")
        return usage;
    if (abbreviatesKeyword(words[1], "EXIT", 4)) {
        // Starts at 2, past SQLERROR or OSERROR and EXIT.
        std::variant<ExitAction, std::string> exit = exitOf(words, 2, "WHENEVER ... EXIT");
        if (const std::string* wrong = std::get_if<std::string>(&exit))
            return *wrong;
        command.reaction.exit = std::get<ExitAction>(exit);
        return command;
    }
    if (!abbreviatesKeyword(words[1], "CONTINUE", 8))
        return usage;
    if (words.size() > 3)
        return usage;
    if (words.size() == 3) {
        const std::optional<TransactionEnd> end = transactionEndOf(words[2]);
        // NONE must be written out in full; it leaves end unset, which value_or below turns into
        // TransactionEnd::None.
        if (!end && sqltext::upperCase(words[2]) != "NONE")
            return usage;
        command.reaction.end = end.value_or(TransactionEnd::None);
    }
    return command;
}

}  // namespace zeltorav::oracle
