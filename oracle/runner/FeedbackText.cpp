/*
 * Chooses the feedback line for a finished command from its verb, its object words and its row
 * count. feedbackText sends verbs that count rows through one lambda and verbs that act on an
 * object through another, and both fall back to the same neutral sentence when their detail is
 * lacking. The remaining verbs get fixed text.
 */
#include "oracle/runner/FeedbackText.h"

#include <string_view>

namespace zeltorav::oracle {
namespace {

// Lowers ASCII capitals from the second character on, so "PACKAGE BODY" becomes "Package body".
// The first character is kept as given, and empty input gives empty text.
std::string sentenceCase(std::string_view upperCaseWords)
{
    std::string text(upperCaseWords);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
    return text;
}

// Only a count of exactly 1 takes the singular: "1 row created.", but "0 rows created.".
std::string rowsText(long long rowCount, std::string_view done)
{
    return std::to_string(rowCount) + (rowCount == 1 ? " row " : " rows ") + std::string(done) + '.';
}

}  // namespace

std::string feedbackText(const SqlKind& kind, long long rowCount)
{
    static const std::string processed = "Statement processed.";
    const auto rows = [&](std::string_view done) { return rowCount < 0 ? processed : rowsText(rowCount, done); };
    const auto objectDone = [&](std::string_view done) {
        return kind.object.empty() ? processed : sentenceCase(kind.object) + ' ' + std::string(done) + '.';
    };
    switch (kind.verb) {
    case SqlVerb::Insert: return rows("created");
    case SqlVerb::Update: return rows("updated");
    case SqlVerb::Delete: return rows("deleted");
    case SqlVerb::Merge: return rows("merged");
    case SqlVerb::Select:
        // Only zero is special here; a negative count goes on to rows() and gives the neutral
        // sentence.
        if (rowCount == 0)
            return "no rows selected";
        return rows("selected");
    case SqlVerb::Create: return objectDone("created");
    case SqlVerb::Alter: return objectDone("altered");
    case SqlVerb::Drop: return objectDone("dropped");
    case SqlVerb::Truncate: return objectDone("truncated");
    case SqlVerb::Rename: return objectDone("renamed");
    case SqlVerb::Grant: return "Grant succeeded.";
    case SqlVerb::Revoke: return "Revoke succeeded.";
    case SqlVerb::Comment: return "Comment created.";
    case SqlVerb::Commit: return "Commit complete.";
    case SqlVerb::Rollback: return "Rollback complete.";
    case SqlVerb::Savepoint: return "Savepoint created.";
    case SqlVerb::PlSqlBlock: return "PL/SQL procedure successfully completed.";
    case SqlVerb::Copy: return rows("copied");
    // These verbs leave the switch for the neutral sentence below. There is no default label, so a
    // compiler can warn when a new verb is not handled.
    case SqlVerb::Release:
    case SqlVerb::Begin:
    case SqlVerb::Other: break;
    }
    return processed;
}

std::string summaryText(int commandsRun, int commandsFailed)
{
    return "Commands run: " + std::to_string(commandsRun) + ", failed: " + std::to_string(commandsFailed) + ".";
}

}  // namespace zeltorav::oracle
