#include "oracle/language/StatementKind.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <algorithm>
#include <optional>

namespace zeltorav::oracle {

namespace {

using sqltext::equalsOneOf;

// The words of a statement in order, outside literals and comments.
class StatementWords {
public:
    StatementWords(std::string_view text, Dialect dialect) : text_(text), lexer_(dialect) { lexer_.startText(text_); }

    void skipOpeningParentheses()
    {
        while ((token_ = lexer_.next()) && token_->kind == SqlTokenKind::OpenParenthesis) {
        }
        pendingToken_ = true;
    }

    // The next token in upper case when it is a word, otherwise empty.
    std::string next()
    {
        const std::optional<SqlToken> token = take();
        if (!token || token->kind != SqlTokenKind::Word)
            return {};
        return sqltext::upperCase(text_.substr(token->begin, token->end - token->begin));
    }

    // The next word outside parentheses opened from here on, empty at the end of the text.
    std::string nextOutsideParentheses()
    {
        int depth = 0;
        while (const std::optional<SqlToken> token = take()) {
            if (token->kind == SqlTokenKind::OpenParenthesis)
                ++depth;
            else if (token->kind == SqlTokenKind::CloseParenthesis)
                depth = std::max(depth - 1, 0);
            else if (token->kind == SqlTokenKind::Word && depth == 0)
                return sqltext::upperCase(text_.substr(token->begin, token->end - token->begin));
        }
        return {};
    }

private:
    std::optional<SqlToken> take()
    {
        if (pendingToken_) {
            pendingToken_ = false;
            return token_;
        }
        return lexer_.next();
    }

    std::string_view text_;
    SqlLexer lexer_;
    std::optional<SqlToken> token_;
    bool pendingToken_ = false;
};

// Words between CREATE/ALTER/DROP and the kind of object that change nothing in the feedback line.
bool isObjectModifier(std::string_view word)
{
    return equalsOneOf(word, {"OR", "REPLACE", "AND", "COMPILE", "RESOLVE", "EDITIONABLE", "NONEDITIONABLE",
                              "EDITIONING", "FORCE", "NOFORCE", "UNIQUE", "BITMAP", "MULTIVALUE", "GLOBAL",
                              "PRIVATE", "TEMPORARY", "TEMP", "PUBLIC", "SHARED", "UNLOGGED", "VIRTUAL",
                              "RECURSIVE", "CONSTRAINT"});
}

std::string objectWords(StatementWords& words)
{
    std::string object = words.next();
    while (isObjectModifier(object))
        object = words.next();
    if (object.empty())
        return object;
    const std::string second = words.next();
    const bool twoWords = ((object == "PACKAGE" || object == "TYPE") && second == "BODY")
        || (object == "MATERIALIZED" && second == "VIEW") || (object == "DATABASE" && second == "LINK");
    if (!twoWords)
        return object;
    object += ' ';
    object += second;
    if (object == "MATERIALIZED VIEW" && words.next() == "LOG")
        object += " LOG";
    return object;
}

std::optional<SqlVerb> dataVerb(std::string_view word)
{
    if (word == "SELECT")
        return SqlVerb::Select;
    if (word == "INSERT" || word == "REPLACE")
        return SqlVerb::Insert;
    if (word == "UPDATE")
        return SqlVerb::Update;
    if (word == "DELETE")
        return SqlVerb::Delete;
    if (word == "MERGE")
        return SqlVerb::Merge;
    return std::nullopt;
}

std::string sentenceCase(std::string_view upperCaseWords)
{
    std::string text(upperCaseWords);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
    return text;
}

std::string rowsText(long long rowCount, std::string_view done)
{
    return std::to_string(rowCount) + (rowCount == 1 ? " row " : " rows ") + std::string(done) + '.';
}

}  // namespace

SqlKind sqlKindOf(std::string_view sendText, Dialect dialect)
{
    StatementWords words(sendText, dialect);
    words.skipOpeningParentheses();
    const std::string verb = words.next();
    const bool oracle = dialect == Dialect::SqlPlus;

    if (const auto data = dataVerb(verb))
        return {*data, {}, false};
    if (verb == "WITH") {
        // The statement's own verb follows the named subqueries.
        for (std::string word = words.nextOutsideParentheses(); !word.empty(); word = words.nextOutsideParentheses()) {
            if (const auto data = dataVerb(word))
                return {*data, {}, false};
        }
        return {};
    }
    if (verb == "CREATE")
        return {SqlVerb::Create, objectWords(words), false};
    if (verb == "ALTER")
        return {SqlVerb::Alter, objectWords(words), false};
    if (verb == "DROP")
        return {SqlVerb::Drop, objectWords(words), false};
    if (verb == "TRUNCATE") {
        const std::string object = words.next();
        return {SqlVerb::Truncate, object == "CLUSTER" ? object : "TABLE", false};
    }
    if (verb == "RENAME")
        return {SqlVerb::Rename, "TABLE", false};
    if (verb == "GRANT")
        return {SqlVerb::Grant, {}, false};
    if (verb == "REVOKE")
        return {SqlVerb::Revoke, {}, false};
    if (verb == "COMMENT")
        return {SqlVerb::Comment, {}, false};
    if (verb == "COMMIT" || (!oracle && verb == "END"))
        return {SqlVerb::Commit, {}, false};
    if (verb == "ROLLBACK" || (dialect == Dialect::Psql && verb == "ABORT")) {
        std::string word = words.next();
        if (word == "WORK" || word == "TRANSACTION")
            word = words.next();
        return {SqlVerb::Rollback, {}, word == "TO"};
    }
    if (verb == "SAVEPOINT")
        return {SqlVerb::Savepoint, {}, false};
    if (oracle && (verb == "BEGIN" || verb == "DECLARE"))
        return {SqlVerb::PlSqlBlock, {}, false};
    if (!oracle && verb == "RELEASE")
        return {SqlVerb::Release, {}, false};
    if (!oracle && (verb == "BEGIN" || (dialect == Dialect::Psql && verb == "START" && words.next() == "TRANSACTION")))
        return {SqlVerb::Begin, {}, false};
    return {};
}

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
    case SqlVerb::Release:
    case SqlVerb::Begin:
    case SqlVerb::Other: break;
    }
    return processed;
}

TransactionRole transactionRoleOf(const SqlKind& kind)
{
    switch (kind.verb) {
    case SqlVerb::Commit: return TransactionRole::Commit;
    case SqlVerb::Rollback: return kind.toSavepoint ? TransactionRole::Savepoint : TransactionRole::Rollback;
    case SqlVerb::Savepoint:
    case SqlVerb::Release: return TransactionRole::Savepoint;
    default: return TransactionRole::Work;
    }
}

}  // namespace zeltorav::oracle
