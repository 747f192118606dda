#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zeltorav::oracle {

// Plain inserts of literal values kept prepared by their form, the text with each value replaced by a
// parameter: a script of many inserts of one form (one per directory entry) is parsed by SQLite once
// instead of once per insert. Only statements whose values SQLite takes the same way bound or written
// qualify: INSERT or REPLACE ... VALUES with rows of string literals, unsigned integers up to 18 digits
// and NULL, and nothing after the rows.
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
        bool text = false;
        std::string_view written;  // a string literal without its quotes, or the digits
    };
    struct Entry {
        std::string form;
        sqlite3_stmt* statement = nullptr;
    };

    bool readForm(std::string_view sql);
    Bound statementFor();
    bool bind(sqlite3_stmt* statement);

    static constexpr std::size_t capacity = 8;

    sqlite3* connection_;
    std::vector<Entry> entries_;  // the most recently used first
    std::string form_;            // of the statement being bound
    std::vector<Value> values_;
};

}  // namespace zeltorav::oracle
