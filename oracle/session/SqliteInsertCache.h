#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zeltorav::oracle {

// Plain inserts of literal values kept prepared by their form, the text with each value replaced by a
// parameter: a script of many inserts of one form (one per directory entry, one per row of a table in a
// dump) is parsed by SQLite once instead of once per insert. Only statements whose values SQLite takes the
// same way bound or written qualify: INSERT or REPLACE ... VALUES with rows of string literals, X'...'
// blobs, integers and reals (a minus sign written against them) and NULL, and nothing after the rows. A
// text with line breaks, which the sqlite3 shell's .dump writes as replace('...','\n',char(10)) (nested
// for '\r'), is a string literal too, of the text the calls make.
class SqliteInsertCache {
public:
    explicit SqliteInsertCache(sqlite3* connection) : connection_(connection) {}
    ~SqliteInsertCache();
    SqliteInsertCache(const SqliteInsertCache&) = delete;
    SqliteInsertCache& operator=(const SqliteInsertCache&) = delete;

    struct Bound {
        sqlite3_stmt* statement = nullptr;
        // SQLite could not read the schema to prepare the form: a second try would wait as long again.
        bool locked = false;
    };
    // The statement of sql's form with sql's values bound, ready to step and then to reset; sql must stay
    // unchanged until then. No statement when sql does not qualify or SQLite refuses its form: the caller
    // then runs sql itself, which also gives SQLite's message in sql's own words, unless the file was locked.
    Bound bound(const std::string& sql);
    // Lets every statement go, before the connection closes.
    void clear();

private:
    struct Value {
        enum class Kind { Text, Blob, Integer, Real, Null, Replaced };
        Kind kind = Kind::Null;
        // A literal without its quotes, or a real as written, its sign included; Replaced: the text made.
        std::string_view written;
        std::int64_t integer = 0;
        std::size_t formAt = 0;  // where its parameter stands in the form
    };
    struct Entry {
        std::string form;
        std::vector<bool> realAt;  // which parameters are cast to a real; NULL fits either kind
        sqlite3_stmt* statement = nullptr;
    };

    bool readForm(std::string_view sql);
    bool readRows(std::string_view sql, std::size_t at);
    // Where the value at `at` ends, 0 when it does not qualify.
    std::size_t readValue(std::string_view sql, std::size_t at);
    // replace(X,'marker',char(n)), X a string literal or such a call: where it ends, 0 when it is not one.
    std::size_t readReplaced(std::string_view sql, std::size_t at, std::string& text) const;
    void takeValue(std::string_view sql, std::size_t begin, std::size_t end, const Value& value);
    bool fits(const Entry& entry) const;
    Bound statementFor();
    bool bind(sqlite3_stmt* statement);

    static constexpr std::size_t capacity = 16;

    sqlite3* connection_;
    std::vector<Entry> entries_;  // the most recently used first
    std::string form_;            // of the statement being bound, each value a bare parameter
    std::vector<Value> values_;
    std::string lastHead_;              // of the last statement read: its text up to VALUES
    std::size_t copied_ = 0;            // how much of the statement's text the form has taken
    std::string unquoted_;              // the bound bytes of values that are not written as they stand
    std::deque<std::string> replaced_;  // the texts of the Replaced values, which stay where they are
};

}  // namespace zeltorav::oracle
