/*
 * Readies prepared statements for repeated inserts by splitting each text into a form, with
 * parameters for its values, and the values themselves. bound() drives it: the lexer reads the
 * head, the rows are read by hand, and each value taken adds a parameter to form_ and an element
 * to values_; then a statement of that form is found or prepared and the values are bound to it.
 * These members hold one insert at a time and the next call overwrites them. Bound values point
 * into the caller's text, replaced_ or unquoted_, so the step has to come before another call.
 */
#include "oracle/session/SqliteInsertCache.h"

#include "common/AsciiCase.h"
#include "oracle/language/SqlLexer.h"
#include "oracle/language/SqlText.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>

namespace zeltorav::oracle {

namespace {

using sqltext::equalsWord;

bool isHexDigit(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    // Setting bit 0x20 folds upper case to lower, so 'A' and 'a' both give 10. Only characters
    // that isHexDigit accepts give a meaningful result.
    return isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool isPunctuation(const SqlToken& token, std::string_view text, char mark)
{
    return token.kind == SqlTokenKind::Other && text.size() == 1 && text.front() == mark;
}

// A number as SQLite's tokenizer reads it at the start of text, a minus sign written against it taken in:
// digits, then a fraction or an exponent or both for a real.
struct Number {
    std::size_t size = 0;  // none when 0
    bool real = false;
};

// A digit has to come first, after the minus sign if there is one: "-1.5e3" gives size 6 and real,
// "12." size 3 and real, while ".5" and "1e" give size 0 and so disqualify the insert.
Number numberAt(std::string_view text)
{
    const auto digitsFrom = [text](std::size_t at) {
        while (at < text.size() && isAsciiDigit(text[at]))
            ++at;
        return at;
    };
    const std::size_t first = text.starts_with('-') ? 1 : 0;
    std::size_t end = digitsFrom(first);
    if (end == first)
        return {};
    bool real = false;
    if (end < text.size() && text[end] == '.') {
        real = true;
        end = digitsFrom(end + 1);
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        end = digitsFrom(exponent);
        if (end == exponent)
            return {};
        real = true;
    }
    return {end, real};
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
    if (!bind(found.statement)) {
        // The statement stays in the cache for later inserts of its form. SQLite refuses binds on
        // a statement that was stepped and not reset, so the reset also makes such a one usable
        // again.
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

bool SqliteInsertCache::readForm(std::string_view sql)
{
    form_.clear();
    values_.clear();
    replaced_.clear();
    // With copied_ at 0, the first value taken brings the whole head into form_, also when the
    // head is skipped below because it matches lastHead_.
    copied_ = 0;
    // The inserts of a dump repeat the head of the one before, which need not be read again.
    if (!lastHead_.empty() && sql.starts_with(lastHead_))
        return readRows(sql, lastHead_.size()) && !values_.empty();
    SqlLexer lexer(Dialect::Sqlite);
    lexer.startText(sql);
    const auto textOf = [sql](const SqlToken& token) { return sql.substr(token.begin, token.end - token.begin); };
    const auto isWord = [&](const std::optional<SqlToken>& token, std::string_view word) {
        return token && token->kind == SqlTokenKind::Word && equalsWord(textOf(*token), word);
    };
    // A quoted token passes as a name unless it opens with a single quote, which makes it a
    // string.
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
        // Any name passes as the action, and REPLACE may be followed by OR as well. The reading
        // may be looser than SQLite's grammar, because SQLite still refuses a wrong form when it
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
    // Kept before the rows are read, so the head is remembered even when this insert's rows do not
    // qualify.
    lastHead_.assign(sql.substr(0, token->end));
    return readRows(sql, token->end) && !values_.empty();
}

// The rows are read here rather than by the lexer: only literals of a few kinds qualify, and a dump has
// hundreds of thousands of them.
bool SqliteInsertCache::readRows(std::string_view sql, std::size_t at)
{
    // Gives the size of the text at its end and npos for a comment left open; the checks for at >=
    // sql.size() catch both.
    const auto skipBlanks = [sql](std::size_t from) {
        while (from < sql.size()) {
            if (sqltext::isBlank(sql[from])) {
                ++from;
            } else if (sql.substr(from, 2) == "--") {
                const std::size_t lineEnd = sql.find('\n', from);
                from = lineEnd == std::string_view::npos ? sql.size() : lineEnd + 1;
            } else if (sql.substr(from, 2) == "/*") {
                const std::size_t commentEnd = sql.find("*/", from + 2);
                // Left open, it is SQLite's to say what becomes of the insert.
                if (commentEnd == std::string_view::npos)
                    return std::string_view::npos;
                from = commentEnd + 2;
            } else {
                break;
            }
        }
        return from;
    };
    for (;;) {
        at = skipBlanks(at);
        if (at >= sql.size() || sql[at] != '(')
            return false;
        ++at;
        for (;;) {
            at = skipBlanks(at);
            if (at >= sql.size())
                return false;
            // An empty row fails here, since a closing parenthesis is no value.
            const std::size_t end = readValue(sql, at);
            if (end == 0)
                return false;
            at = skipBlanks(end);
            if (at >= sql.size())
                return false;
            // Only a comma or a closing parenthesis may follow a value. This is what turns away
            // expressions whose start looks like a literal, such as 1+2, 'a'||'b' or 0x10, which
            // readValue takes as 0.
            if (sql[at++] == ')')
                break;
            if (sql[at - 1] != ',')
                return false;
        }
        at = skipBlanks(at);
        if (at == sql.size())
            break;
        // An open comment gives npos, which is greater than the size and so is not mistaken for
        // the end of the text. Anything but a comma after a row disqualifies the insert, a
        // semicolon included.
        if (at > sql.size() || sql[at++] != ',')
            return false;
    }
    // What follows the last value, at least its closing parenthesis, still has to go into the
    // form.
    form_.append(sql.substr(copied_));
    return true;
}

std::size_t SqliteInsertCache::readValue(std::string_view sql, std::size_t at)
{
    using Kind = Value::Kind;
    const std::string_view rest = sql.substr(at);
    if (rest.front() == '\'') {
        // A doubled quote stands for one and goes on.
        std::size_t closing = 1;
        for (;;) {
            closing = rest.find('\'', closing);
            if (closing == std::string_view::npos)
                return 0;
            if (closing + 1 >= rest.size() || rest[closing + 1] != '\'')
                break;
            closing += 2;
        }
        // The view keeps doubled quotes as written; bind() undoubles them. For 'it''s' the closing
        // quote is at 6 and the view is the five characters it''s.
        takeValue(sql, at, at + closing + 1, {Kind::Text, rest.substr(1, closing - 1)});
        return at + closing + 1;
    }
    if ((rest.front() == 'X' || rest.front() == 'x') && rest.size() > 1 && rest[1] == '\'') {
        std::size_t closing = 2;
        while (closing < rest.size() && isHexDigit(rest[closing]))
            ++closing;
        // The digits start at 2, so an odd closing position means an odd number of them: X'0A'
        // closes at 4 and qualifies, X'0A1' closes at 5 and does not.
        if (closing >= rest.size() || rest[closing] != '\'' || closing % 2 != 0)
            return 0;
        takeValue(sql, at, at + closing + 1, {Kind::Blob, rest.substr(2, closing - 2)});
        return at + closing + 1;
    }
    if (rest.size() > 8 && equalsWord(rest.substr(0, 8), "REPLACE(")) {
        std::string text;
        const std::size_t end = readReplaced(sql, at, text);
        if (end == 0)
            return 0;
        // The text has to be in the deque before it is viewed. A deque leaves its elements in
        // place as it grows, whereas a vector would move them and break the views of earlier short
        // texts.
        replaced_.push_back(std::move(text));
        takeValue(sql, at, end, {Kind::Replaced, replaced_.back()});
        return end;
    }
    if (rest.size() >= 4 && equalsWord(rest.substr(0, 4), "NULL")) {
        takeValue(sql, at, at + 4, {Kind::Null, {}});
        return at + 4;
    }
    const Number number = numberAt(rest);
    if (number.size == 0)
        return 0;
    const std::string_view written = rest.substr(0, number.size);
    if (number.real) {
        takeValue(sql, at, at + number.size, {Kind::Real, written});
        return at + number.size;
    }
    // Beyond 64 bits SQLite reads the digits as a real.
    std::int64_t integer = 0;
    // 9223372036854775807 still fits; one more is out of range, and the whole insert is left for
    // SQLite to read.
    const auto [parsedTo, error] = std::from_chars(written.data(), written.data() + written.size(), integer);
    if (error != std::errc() || parsedTo != written.data() + written.size())
        return 0;
    takeValue(sql, at, at + number.size, {Kind::Integer, written, integer});
    return at + number.size;
}

// Only the form the shell writes, without blanks, in any letter case: anything else is SQLite's to read.
std::size_t SqliteInsertCache::readReplaced(std::string_view sql, std::size_t at, std::string& text) const
{
    constexpr std::string_view call = "REPLACE(";
    at += call.size();
    if (at >= sql.size())
        return 0;
    if (sql[at] == '\'') {
        std::size_t closing = at + 1;
        text.clear();
        for (;;) {
            const std::size_t quote = sql.find('\'', closing);
            if (quote == std::string_view::npos)
                return 0;
            text.append(sql.substr(closing, quote - closing));
            if (quote + 1 >= sql.size() || sql[quote + 1] != '\'')
                break;
            text.push_back('\'');
            closing = quote + 2;
        }
        // closing is where the last stretch of the literal began, so the first quote from there is
        // the one that ended the loop.
        at = sql.find('\'', closing) + 1;
    } else if (sql.size() - at > call.size() && equalsWord(sql.substr(at, call.size()), call)) {
        at = readReplaced(sql, at, text);
        if (at == 0)
            return 0;
    } else {
        return 0;
    }
    // ,'marker',char(n))
    if (sql.substr(at, 2) != ",'")
        return 0;
    const std::size_t markerEnd = sql.find('\'', at + 2);
    // An empty marker would be found at every position without moving the replacing loop on, so it
    // has to be refused. A marker with a doubled quote ends at the first of the two and fails the
    // comparison with charCall.
    if (markerEnd == std::string_view::npos || markerEnd == at + 2)
        return 0;
    const std::string_view marker = sql.substr(at + 2, markerEnd - at - 2);
    constexpr std::string_view charCall = ",CHAR(";
    at = markerEnd + 1;
    if (sql.size() - at <= charCall.size() || !equalsWord(sql.substr(at, charCall.size()), charCall))
        return 0;
    at += charCall.size();
    int code = 0;
    const auto [digitsEnd, error] = std::from_chars(sql.data() + at, sql.data() + sql.size(), code);
    // One byte of UTF-8, as the shell's line breaks are.
    if (error != std::errc() || code <= 0 || code >= 0x80 || sql.substr(std::size_t(digitsEnd - sql.data()), 2) != "))")
        return 0;
    std::string made;
    // Goes through the text once and never searches what it has put in: a\nb with the marker \n
    // and code 10 becomes a, a line feed, b.
    for (std::size_t from = 0;;) {
        const std::size_t found = text.find(marker, from);
        made.append(text, from, found == std::string::npos ? std::string::npos : found - from);
        if (found == std::string::npos)
            break;
        made.push_back(char(code));
        from = found + marker.size();
    }
    text = std::move(made);
    // Past both parentheses, that of CHAR and that of REPLACE.
    return std::size_t(digitsEnd - sql.data()) + 2;
}

// Calls have to come in the order of the text, as each copies what lies between the last value and
// this one. For INSERT INTO t VALUES (1,'a') the 1 stands at 22: 22 characters are copied, formAt
// is 22 and copied_ becomes 23; 'a' then adds the comma and gets formAt 24. Blanks and comments
// are copied too, so inserts that differ in them have different forms.
void SqliteInsertCache::takeValue(std::string_view sql, std::size_t begin, std::size_t end, const Value& value)
{
    form_.append(sql.substr(copied_, begin - copied_));
    values_.push_back(value);
    values_.back().formAt = form_.size();
    form_.push_back('?');
    copied_ = end;
}

// One form may have several entries. After (1,NULL) the row (1,2.5) has the same form but needs a
// cast for its second parameter, so it gets a statement of its own; an integer put through that
// cast would become a real. Equal forms have equally many values, which keeps realAt[i] in range.
bool SqliteInsertCache::fits(const Entry& entry) const
{
    if (entry.form != form_)
        return false;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Value::Kind kind = values_[i].kind;
        if (kind != Value::Kind::Null && entry.realAt[i] != (kind == Value::Kind::Real))
            return false;
    }
    return true;
}

SqliteInsertCache::Bound SqliteInsertCache::statementFor()
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [this](const Entry& entry) { return fits(entry); });
    if (found != entries_.end()) {
        // Moves the entry found to the front and those before it one place back, so the last one
        // remains the least recently used.
        std::rotate(entries_.begin(), found, found + 1);
        return {entries_.front().statement};
    }
    // A real is bound as text and turned into a real by SQLite itself, which reads it exactly as it reads
    // the literal.
    std::vector<bool> realAt;
    std::string text;
    std::size_t copied = 0;
    for (const Value& value : values_) {
        realAt.push_back(value.kind == Value::Kind::Real);
        if (!realAt.back())
            continue;
        // The places come from formAt and not from a search for question marks, which a comment
        // between the values may hold as well. For (1,2.5) the form (?,?) is prepared as (?,CAST(?
        // AS REAL)).
        text.append(form_, copied, value.formAt - copied).append("CAST(? AS REAL)");
        copied = value.formAt + 1;
    }
    text.append(form_, copied);
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v3(connection_, text.c_str(), int(text.size() + 1), SQLITE_PREPARE_PERSISTENT,
                                            &statement, nullptr);
    // Values are bound by position, so a statement with another number of parameters cannot be
    // used. Finalizing a null statement does nothing.
    if (prepared != SQLITE_OK || !statement || sqlite3_bind_parameter_count(statement) != int(values_.size())) {
        sqlite3_finalize(statement);
        // An extended result code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT,
        // 517, gives 5, which is SQLITE_BUSY.
        const int primary = prepared & 0xff;
        return {nullptr, primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
    }
    // Room is made only after the new form was prepared, so a form SQLite refuses pushes out no
    // kept statement.
    if (entries_.size() == capacity) {
        sqlite3_finalize(entries_.back().statement);
        entries_.pop_back();
    }
    // From here the cache owns the statement and finalizes it, on eviction or in clear(); callers
    // only borrow it.
    entries_.insert(entries_.begin(), Entry{form_, std::move(realAt), statement});
    return {statement};
}

bool SqliteInsertCache::bind(sqlite3_stmt* statement)
{
    using Kind = Value::Kind;
    // Room for every value's bytes at once, so that none moves before the step reads it.
    std::size_t room = 0;
    for (const Value& value : values_)
        room += value.written.size();
    unquoted_.clear();
    // The sum of the written lengths is enough: a blob takes half its digits and unquoting only
    // drops characters. Growing past it would move bytes already bound with SQLITE_STATIC.
    unquoted_.reserve(room);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Value& value = values_[i];
        const int parameter = int(i + 1);
        const std::size_t start = unquoted_.size();
        int result = SQLITE_OK;
        switch (value.kind) {
        case Kind::Null: result = sqlite3_bind_null(statement, parameter); break;
        // Its quotes are single already. The unquoting below would drop the character after each
        // of them.
        case Kind::Replaced:
            result =
                sqlite3_bind_text(statement, parameter, value.written.data(), int(value.written.size()), SQLITE_STATIC);
            break;
        case Kind::Integer: result = sqlite3_bind_int64(statement, parameter, value.integer); break;
        case Kind::Blob:
            // Takes two digits at a time, which relies on readValue having refused an odd number
            // of them.
            for (std::size_t at = 0; at < value.written.size(); at += 2)
                unquoted_.push_back(char(hexValue(value.written[at]) * 16 + hexValue(value.written[at + 1])));
            // Never a null pointer, which would bind NULL instead of an empty blob.
            result = sqlite3_bind_blob(statement, parameter, unquoted_.data() + start, int(unquoted_.size() - start),
                                       SQLITE_STATIC);
            break;
        case Kind::Real:
        case Kind::Text:
            if (value.written.find('\'') == std::string_view::npos) {
                // The text of the statement stays as it is until the step.
                result = sqlite3_bind_text(statement, parameter, value.written.data(), int(value.written.size()),
                                           SQLITE_STATIC);
                break;
            }
            for (std::size_t at = 0; at < value.written.size(); ++at) {
                unquoted_.push_back(value.written[at]);
                if (value.written[at] == '\'')
                    ++at;  // a doubled quote stands for one
            }
            result = sqlite3_bind_text(statement, parameter, unquoted_.data() + start, int(unquoted_.size() - start),
                                       SQLITE_STATIC);
            break;
        }
        if (result != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace zeltorav::oracle
