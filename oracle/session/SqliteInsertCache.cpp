/*
 * Turns an INSERT of literal values into a prepared statement with parameters, so that inserts
 * differing only in their values share one statement. bound() first has readForm() split the text
 * into form_ and values_, then statementFor() find or prepare the statement for form_, then bind()
 * put values_ into it. The values are views into the caller's text, which has to live until the
 * step. The cache owns the statements: the caller steps and resets them but does not finalize
 * them.
 */
#include "oracle/session/SqliteInsertCache.h"

#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace zeltorav::oracle {

namespace {

using sqltext::equalsWord;

bool isUnsignedInteger(std::string_view text)
{
    // Up to 18 digits always fit in 64 bits, where SQLite reads the literal as an integer too.
    return !text.empty() && text.size() <= 18
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isPunctuation(const SqlToken& token, std::string_view text, char mark)
{
    return token.kind == SqlTokenKind::Other && text.size() == 1 && text.front() == mark;
}

}  // namespace

SqliteInsertCache::~SqliteInsertCache()
{
    clear();
}

SqliteInsertCache::Bound SqliteInsertCache::bound(const std::string& sql)
{
    if (!readForm(sql))
        return {};
    const Bound found = statementFor();
    if (!found.statement)
        return found;
    // A failed bind drops this insert only: the statement stays in the cache, and its next use
    // binds every parameter anew.
    if (!bind(found.statement)) {
        sqlite3_reset(found.statement);
        return {};
    }
    return found;
}

void SqliteInsertCache::clear()
{
    for (const Entry& entry : entries_)
        sqlite3_finalize(entry.statement);
    entries_.clear();
}

// "INSERT INTO files VALUES ('a.txt', 12, NULL)" becomes the form "INSERT INTO files VALUES (?, ?,
// NULL)" with the values a.txt and 12. NULL stays written, as do spacing and letter case, so texts
// that differ in these have forms of their own. On false form_ and values_ may be half filled; the
// next call clears them.
bool SqliteInsertCache::readForm(std::string_view sql)
{
    form_.clear();
    values_.clear();
    SqlLexer lexer(Dialect::Sqlite);
    lexer.startText(sql);
    const auto textOf = [sql](const SqlToken& token) { return sql.substr(token.begin, token.end - token.begin); };
    // Offset just past the last value taken: the text from here to the next value goes into the
    // form unchanged.
    std::size_t copied = 0;
    const auto takeValue = [&](const SqlToken& token, Value value) {
        form_.append(sql.substr(copied, token.begin - copied)).push_back('?');
        copied = token.end;
        values_.push_back(value);
    };

    const auto isWord = [&](const std::optional<SqlToken>& token, std::string_view word) {
        return token && token->kind == SqlTokenKind::Word && equalsWord(textOf(*token), word);
    };
    const auto isName = [&](const std::optional<SqlToken>& token) {
        return token
               && (token->kind == SqlTokenKind::Word
                   || (token->kind == SqlTokenKind::Literal && textOf(*token).front() != '\''));
    };

    // INSERT [OR action] INTO [schema.]table [(column, ...)] VALUES
    std::optional<SqlToken> token = lexer.next();
    if (!isWord(token, "INSERT") && !isWord(token, "REPLACE"))
        return false;
    token = lexer.next();
    if (isWord(token, "OR")) {
        // Any name is let through as the action; SQLite itself refuses a wrong one when the form
        // is prepared.
        if (!isName(lexer.next()))
            return false;
        token = lexer.next();
    }
    if (!isWord(token, "INTO") || !isName(lexer.next()))
        return false;
    token = lexer.next();
    if (token && isPunctuation(*token, textOf(*token), '.')) {
        if (!isName(lexer.next()))
            return false;
        token = lexer.next();
    }
    if (token && token->kind == SqlTokenKind::OpenParenthesis) {
        do {
            if (!isName(lexer.next()))
                return false;
            token = lexer.next();
        } while (token && isPunctuation(*token, textOf(*token), ','));
        if (!token || token->kind != SqlTokenKind::CloseParenthesis)
            return false;
        token = lexer.next();
    }
    if (!isWord(token, "VALUES"))
        return false;
    // Rows of literal values up to the end of the text.
    for (;;) {
        token = lexer.next();
        if (!token || token->kind != SqlTokenKind::OpenParenthesis)
            return false;
        for (;;) {
            token = lexer.next();
            if (!token)
                return false;
            const std::string_view text = textOf(*token);
            // The length test refuses a lone quote, whose first and last character are the same
            // one. A sign is not part of an accepted number, so a row with -5 disqualifies the
            // whole text.
            if (token->kind == SqlTokenKind::Literal && text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
                takeValue(*token, {true, text.substr(1, text.size() - 2)});
            else if (token->kind == SqlTokenKind::Other && isUnsignedInteger(text))
                takeValue(*token, {false, text});
            else if (token->kind != SqlTokenKind::Word || !equalsWord(text, "NULL"))
                return false;
            token = lexer.next();
            if (!token)
                return false;
            if (token->kind == SqlTokenKind::CloseParenthesis)
                break;
            if (!isPunctuation(*token, textOf(*token), ','))
                return false;
        }
        token = lexer.next();
        if (!token)
            break;
        if (!isPunctuation(*token, textOf(*token), ','))
            return false;
    }
    // An insert of nothing but NULLs has no value to replace, so it is left to the ordinary way.
    if (lexer.insideLiteralOrComment() || values_.empty())
        return false;
    form_.append(sql.substr(copied));
    return true;
}

// Keeps entries_ ordered by last use: with A, B, C, D and a hit on C the rotation gives C, A, B,
// D.
SqliteInsertCache::Bound SqliteInsertCache::statementFor()
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [this](const Entry& entry) { return entry.form == form_; });
    if (found != entries_.end()) {
        std::rotate(entries_.begin(), found, found + 1);
        return {entries_.front().statement};
    }
    // More values than SQLite allows parameters make the prepare fail too, and the caller then
    // runs the written text.
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v3(connection_, form_.c_str(), int(form_.size() + 1),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (prepared != SQLITE_OK || !statement || sqlite3_bind_parameter_count(statement) != int(values_.size())) {
        sqlite3_finalize(statement);
        // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives
        // 5, SQLITE_BUSY.
        const int primary = prepared & 0xff;
        return {nullptr, primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
    }
    // Room is made only once the new statement is ready, so a refused form pushes no working one
    // out.
    if (entries_.size() == capacity) {
        sqlite3_finalize(entries_.back().statement);
        entries_.pop_back();
    }
    entries_.insert(entries_.begin(), Entry{form_, statement});
    return {statement};
}

bool SqliteInsertCache::bind(sqlite3_stmt* statement)
{
    // An empty literal still gives a pointer that is not null, so it is bound as empty text and
    // not as NULL.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Value& value = values_[i];
        const int parameter = int(i + 1);
        int result = SQLITE_OK;
        if (!value.text) {
            std::int64_t number = 0;
            // Cannot fail or overflow, since readForm() let only 1 to 18 digits through.
            std::from_chars(value.written.data(), value.written.data() + value.written.size(), number);
            result = sqlite3_bind_int64(statement, parameter, number);
        } else if (value.written.find('\'') == std::string_view::npos) {
            // The text of the statement stays as it is until the step.
            result =
                sqlite3_bind_text(statement, parameter, value.written.data(), int(value.written.size()), SQLITE_STATIC);
        } else {
            // For 'it''s' the written part is it''s: the first quote is copied, the second
            // skipped, and it's is bound.
            std::string unquoted;
            for (std::size_t at = 0; at < value.written.size(); ++at) {
                unquoted.push_back(value.written[at]);
                if (value.written[at] == '\'')
                    ++at;  // a doubled quote stands for one
            }
            // unquoted ends with this block, so SQLite has to take its own copy.
            result = sqlite3_bind_text(statement, parameter, unquoted.data(), int(unquoted.size()), SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace zeltorav::oracle
