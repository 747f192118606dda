/*
 * Classifies the text of one command by its leading words and derives its part in the transaction
 * from that. StatementWords pulls tokens from the lexer one at a time, and kindOfVerb matches the
 * first word, reading further only where that word does not settle the answer. sqlKindOf then adds
 * the outsideTransaction flag, and transactionRoleOf works on the finished kind without seeing the
 * text again. A word taken from StatementWords cannot be put back, so the order of the reads
 * matters. Text that matches no rule gets the default kind, Other.
 */
#include "oracle/language/StatementKind.h"

#include "oracle/language/OutsideTransaction.h"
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
    // Only a view of the text is kept, and token positions are offsets into it, so the caller's
    // text must outlive this object.
    StatementWords(std::string_view text, Dialect dialect) : text_(text), lexer_(dialect) { lexer_.startText(text_); }

    // Must come before the first word is read. The loop can stop only after reading one token too
    // many, so that token is kept for take() to hand out: for "((SELECT 1" the two parentheses go
    // and SELECT is still the next word.
    void skipOpeningParentheses()
    {
        while ((token_ = lexer_.next()) && token_->kind == SqlTokenKind::OpenParenthesis) {
        }
        pendingToken_ = true;
    }

    // The next token in upper case when it is a word, otherwise empty.
    std::string next()
    {
        // A token that is not a word is consumed all the same, so a caller cannot tell it from the
        // end of the text.
        const std::optional<SqlToken> token = take();
        if (!token || token->kind != SqlTokenKind::Word)
            return {};
        return sqltext::upperCase(text_.substr(token->begin, token->end - token->begin));
    }

    // The next word outside parentheses opened from here on, empty at the end of the text.
    std::string nextOutsideParentheses()
    {
        // Starting at 0 on each call loses nothing, because a word is returned only at depth 0. In
        // "WITH a AS (SELECT 1) SELECT 2" successive calls give WITH, A, AS and then the second
        // SELECT.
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
        // token_ may itself be empty when the text ended during the skipping; it is still handed
        // out once, as the end.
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
    return equalsOneOf(
        word, {"OR",    "REPLACE", "AND",    "COMPILE",  "RESOLVE",    "EDITIONABLE", "NONEDITIONABLE", "EDITIONING",
               "FORCE", "NOFORCE", "UNIQUE", "BITMAP",   "MULTIVALUE", "GLOBAL",      "PRIVATE",        "TEMPORARY",
               "TEMP",  "PUBLIC",  "SHARED", "UNLOGGED", "VIRTUAL",    "RECURSIVE",   "CONSTRAINT"});
}

// Reads the object words after CREATE, ALTER or DROP. "OR REPLACE PACKAGE BODY p" passes over OR
// and REPLACE and gives "PACKAGE BODY"; "UNIQUE INDEX i" gives "INDEX". The result is empty when
// the text ends, or something other than a word comes, before an object is named.
std::string objectWords(StatementWords& words)
{
    std::string object = words.next();
    while (isObjectModifier(object))
        object = words.next();
    if (object.empty())
        return object;
    // The second word has to be read before it is known to belong to the object. For "TABLE t" it
    // is the name, which is dropped because no caller needs it.
    const std::string second = words.next();
    const bool twoWords = ((object == "PACKAGE" || object == "TYPE") && second == "BODY")
                          || (object == "MATERIALIZED" && second == "VIEW")
                          || (object == "DATABASE" && second == "LINK");
    if (!twoWords)
        return object;
    object += ' ';
    object += second;
    // Only a materialized view needs a third word, to tell "MATERIALIZED VIEW LOG" from the view
    // itself; for the other pairs the && stops before reading it.
    if (object == "MATERIALIZED VIEW" && words.next() == "LOG")
        object += " LOG";
    return object;
}

// Shared by the plain statement and the one after WITH, so both know the same verbs. REPLACE
// counts as an insert in every dialect.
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

// Leaves outsideTransaction false in every kind it returns; sqlKindOf fills it in.
SqlKind kindOfVerb(std::string_view sendText, Dialect dialect)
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
        // The text ended without a data verb outside parentheses, so the kind stays Other.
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
        // The word TABLE may be left out, as in PostgreSQL's "TRUNCATE t", so anything but CLUSTER
        // is taken as a table.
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
        // WORK or TRANSACTION is optional before TO. "ROLLBACK WORK TO a" reads WORK, then TO, and
        // is a return to a savepoint; "ROLLBACK WORK" reads on to the end and is a full rollback.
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
    // The word after START is read only on PostgreSQL, and a START without TRANSACTION falls
    // through to Other.
    if (!oracle && (verb == "BEGIN" || (dialect == Dialect::Psql && verb == "START" && words.next() == "TRANSACTION")))
        return {SqlVerb::Begin, {}, false};
    if (dialect == Dialect::Psql && verb == "COPY")
        return {SqlVerb::Copy, {}, false};
    return {};
}

}  // namespace

SqlKind sqlKindOf(std::string_view sendText, Dialect dialect)
{
    SqlKind kind = kindOfVerb(sendText, dialect);
    // Decided from the whole text rather than from the kind, since the kind keeps only the verb
    // and object words.
    kind.outsideTransaction = runsOutsideTransaction(sendText, dialect);
    return kind;
}

// Begin, Copy and PL/SQL blocks fall under the default and count as work, as does a statement of
// unknown kind.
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
