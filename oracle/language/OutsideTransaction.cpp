/*
 * Matches the first few tokens of a command against lists kept per dialect. Both matchers draw
 * from one LeadingWords cursor, where every call to next consumes a token, so the calls must
 * follow the order of the command's syntax. The verb comes first, and further words are read only
 * where the verb alone does not decide.
 */
#include "oracle/language/OutsideTransaction.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <optional>
#include <string>

namespace zeltorav::oracle {
namespace {

using sqltext::equalsOneOf;

// The leading tokens of a command in upper case, comments skipped; empty after the last.
class LeadingWords {
public:
    // Holds a view, not a copy: the text must outlive this object.
    LeadingWords(std::string_view text, Dialect dialect) : text_(text), lexer_(dialect) { lexer_.startText(text_); }

    std::string next()
    {
        const std::optional<SqlToken> token = lexer_.next();
        // The empty string equals no keyword, so a command that ends early fails the comparisons
        // without a separate check.
        if (!token)
            return {};
        return sqltext::upperCase(text_.substr(token->begin, token->end - token->begin));
    }

private:
    std::string_view text_;
    SqlLexer lexer_;
};

// Expects upper case, as LeadingWords returns it. An empty word gives false, which is how a bare
// CLUSTER is recognised.
bool startsWithLetter(std::string_view word)
{
    return !word.empty() && word.front() >= 'A' && word.front() <= 'Z';
}

bool psqlRunsOutside(LeadingWords& words)
{
    const std::string verb = words.next();
    if (equalsOneOf(verb, {"ABORT", "BEGIN", "START", "COMMIT", "END", "ROLLBACK", "VACUUM"}))
        return true;
    if (verb == "PREPARE")
        return words.next() == "TRANSACTION";
    if (verb == "CLUSTER") {
        // CLUSTER of one table may run in a transaction; only CLUSTER of all tables may not.
        return !startsWithLetter(words.next());
    }
    if (verb == "CREATE") {
        std::string object = words.next();
        if (object == "DATABASE" || object == "TABLESPACE")
            return true;
        // UNIQUE is stepped over, so CREATE UNIQUE INDEX CONCURRENTLY is decided like the form
        // without it.
        if (object == "UNIQUE")
            object = words.next();
        return object == "INDEX" && words.next() == "CONCURRENTLY";
    }
    if (verb == "ALTER")
        return words.next() == "SYSTEM";
    if (verb == "DROP" || verb == "REINDEX") {
        const std::string object = words.next();
        if (equalsOneOf(object, {"DATABASE", "SYSTEM", "TABLESPACE"}))
            return true;
        // DROP INDEX CONCURRENTLY i gives true, DROP INDEX i false.
        return (object == "INDEX" || object == "TABLE") && words.next() == "CONCURRENTLY";
    }
    if (verb == "DISCARD")
        return words.next() == "ALL";
    return false;
}

bool sqliteRunsOutside(LeadingWords& words)
{
    const std::string verb = words.next();
    if (equalsOneOf(verb, {"VACUUM", "ATTACH", "DETACH"}))
        return true;
    if (verb != "PRAGMA")
        return false;
    // For main.journal_mode the name is first MAIN, then replaced after the dot; for journal_mode
    // = WAL the token read next is '=', and the name stands.
    std::string name = words.next();
    // PRAGMA schema.name: the schema, its dot, then the name.
    if (words.next() == ".")
        name = words.next();
    return equalsOneOf(name, {"FOREIGN_KEYS", "JOURNAL_MODE", "SYNCHRONOUS", "TEMP_STORE", "PAGE_SIZE", "AUTO_VACUUM",
                              "WAL_CHECKPOINT"});
}

}  // namespace

bool runsOutsideTransaction(std::string_view sendText, Dialect dialect)
{
    LeadingWords words(sendText, dialect);
    switch (dialect) {
    case Dialect::Psql: return psqlRunsOutside(words);
    case Dialect::Sqlite: return sqliteRunsOutside(words);
    case Dialect::SqlPlus: break;
    }
    return false;
}

}  // namespace zeltorav::oracle
