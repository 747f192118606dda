#include "oracle/session/SqliteInsertCache.h"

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

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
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

Number numberAt(std::string_view text)
{
    const auto digitsFrom = [text](std::size_t at) {
        while (at < text.size() && isDigit(text[at]))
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
    copied_ = 0;
    SqlLexer lexer(Dialect::Sqlite);
    lexer.startText(sql);
    const auto textOf = [sql](const SqlToken& token) { return sql.substr(token.begin, token.end - token.begin); };
    const auto isWord = [&](const std::optional<SqlToken>& token, std::string_view word) {
        return token && token->kind == SqlTokenKind::Word && equalsWord(textOf(*token), word);
    };
    const auto isName = [&](const std::optional<SqlToken>& token) {
        return token
               && (token->kind == SqlTokenKind::Word
                   || (token->kind == SqlTokenKind::Literal && textOf(*token).front() != '\''));
    };
    const auto isString = [&](const std::optional<SqlToken>& token) {
        const std::string_view text = token ? textOf(*token) : std::string_view();
        return token && token->kind == SqlTokenKind::Literal && text.size() >= 2 && text.front() == '\''
               && text.back() == '\'';
    };
    // One literal value of a row, its tokens read; false when it is none SQLite would take the same way bound.
    const auto readValue = [&](const SqlToken& first) {
        using Kind = Value::Kind;
        const std::string_view text = textOf(first);
        if (isString(first)) {
            takeValue(sql, first.begin, first.end, {Kind::Text, text.substr(1, text.size() - 2)});
            return true;
        }
        if (first.kind == SqlTokenKind::Word && equalsWord(text, "NULL")) {
            takeValue(sql, first.begin, first.end, {Kind::Null, {}});
            return true;
        }
        if (first.kind == SqlTokenKind::Word && equalsWord(text, "X")) {
            const std::optional<SqlToken> digits = lexer.next();
            if (!isString(digits) || digits->begin != first.end)
                return false;
            const std::string_view hex = textOf(*digits).substr(1, digits->end - digits->begin - 2);
            if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), isHexDigit))
                return false;
            takeValue(sql, first.begin, digits->end, {Kind::Blob, hex});
            return true;
        }
        if (first.kind != SqlTokenKind::Other)
            return false;
        const Number number = numberAt(sql.substr(first.begin));
        if (number.size == 0)
            return false;
        // The lexer cuts a number at its sign and at the exponent's: its tokens must end where it does.
        const std::size_t end = first.begin + number.size;
        std::size_t tokenEnd = first.end;
        while (tokenEnd < end) {
            const std::optional<SqlToken> part = lexer.next();
            if (!part)
                return false;
            tokenEnd = part->end;
        }
        if (tokenEnd != end)
            return false;
        const std::string_view written = sql.substr(first.begin, number.size);
        if (number.real) {
            takeValue(sql, first.begin, end, {Kind::Real, written});
            return true;
        }
        // Beyond 64 bits SQLite reads the digits as a real.
        std::int64_t integer = 0;
        const auto [parsedTo, error] = std::from_chars(written.data(), written.data() + written.size(), integer);
        if (error != std::errc() || parsedTo != written.data() + written.size())
            return false;
        takeValue(sql, first.begin, end, {Kind::Integer, written, integer});
        return true;
    };

    // INSERT [OR action] INTO [schema.]table [(column, ...)] VALUES
    std::optional<SqlToken> token = lexer.next();
    if (!isWord(token, "INSERT") && !isWord(token, "REPLACE"))
        return false;
    token = lexer.next();
    if (isWord(token, "OR")) {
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
            if (!token || !readValue(*token))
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
    if (lexer.insideLiteralOrComment() || values_.empty())
        return false;
    form_.append(sql.substr(copied_));
    return true;
}

void SqliteInsertCache::takeValue(std::string_view sql, std::size_t begin, std::size_t end, const Value& value)
{
    form_.append(sql.substr(copied_, begin - copied_));
    // Bound as text and turned into a real by SQLite itself, which reads it exactly as it reads the literal.
    form_.append(value.kind == Value::Kind::Real ? "CAST(? AS REAL)" : "?");
    copied_ = end;
    values_.push_back(value);
}

SqliteInsertCache::Bound SqliteInsertCache::statementFor()
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [this](const Entry& entry) { return entry.form == form_; });
    if (found != entries_.end()) {
        std::rotate(entries_.begin(), found, found + 1);
        return {entries_.front().statement};
    }
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v3(connection_, form_.c_str(), int(form_.size() + 1),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (prepared != SQLITE_OK || !statement || sqlite3_bind_parameter_count(statement) != int(values_.size())) {
        sqlite3_finalize(statement);
        const int primary = prepared & 0xff;
        return {nullptr, primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
    }
    if (entries_.size() == capacity) {
        sqlite3_finalize(entries_.back().statement);
        entries_.pop_back();
    }
    entries_.insert(entries_.begin(), Entry{form_, statement});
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
    unquoted_.reserve(room);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Value& value = values_[i];
        const int parameter = int(i + 1);
        const std::size_t start = unquoted_.size();
        int result = SQLITE_OK;
        switch (value.kind) {
        case Kind::Null: result = sqlite3_bind_null(statement, parameter); break;
        case Kind::Integer: result = sqlite3_bind_int64(statement, parameter, value.integer); break;
        case Kind::Blob:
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
