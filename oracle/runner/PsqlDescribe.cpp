/*
 * Turns a psql listing command and its name pattern into the text of one catalogue SELECT. The
 * command word picks a table row, which supplies the query and the columns to match; the pattern
 * is split at its schema dot, and each part becomes an anchored regular expression appended as an
 * AND condition before the ORDER BY. Nothing is run here and no state is kept between calls.
 */
#include "oracle/runner/PsqlDescribe.h"

#include "oracle/language/PsqlVariables.h"

#include <array>
#include <cctype>

namespace zeltorav::oracle {
namespace {

struct Listing {
    std::string_view word;
    // Either a whole SELECT or just the relkind list that completes the shared relations query.
    // Both have to end inside a WHERE clause, since conditions are appended with AND.
    std::string_view query;         // ends where the name's condition goes on
    // Empty for \dn: a dot then stays part of the name, and no search path condition is added.
    std::string_view schemaColumn;  // what a pattern's schema part is matched with
    std::string_view nameColumn;
    // Output column positions; \df adds 4, its arguments, to order overloads of one name.
    std::string_view order;
};

constexpr std::string_view relations =
    "SELECT n.nspname AS \"Schema\", c.relname AS \"Name\", CASE c.relkind WHEN 'r' THEN 'table' WHEN 'p' THEN "
    "'partitioned table' WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view' WHEN 'i' THEN 'index' WHEN 'I' THEN "
    "'partitioned index' WHEN 'S' THEN 'sequence' WHEN 'f' THEN 'foreign table' END AS \"Type\", "
    "pg_catalog.pg_get_userbyid(c.relowner) AS \"Owner\" FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE n.nspname <> 'information_schema' AND n.nspname !~ '^pg_' AND c.relkind IN ";

constexpr std::array<Listing, 6> listings{{
    {"\\d", "('r','p','v','m','S','f')", "n.nspname", "c.relname", "1, 2"},
    {"\\dt", "('r','p')", "n.nspname", "c.relname", "1, 2"},
    {"\\di", "('i','I')", "n.nspname", "c.relname", "1, 2"},
    {"\\dv", "('v')", "n.nspname", "c.relname", "1, 2"},
    {"\\df",
     "SELECT n.nspname AS \"Schema\", p.proname AS \"Name\", pg_catalog.pg_get_function_result(p.oid) AS \"Result "
     "data type\", pg_catalog.pg_get_function_arguments(p.oid) AS \"Argument data types\", CASE p.prokind WHEN 'a' "
     "THEN 'agg' WHEN 'w' THEN 'window' WHEN 'p' THEN 'proc' ELSE 'func' END AS \"Type\" FROM pg_catalog.pg_proc p "
     "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname <> 'information_schema' AND "
     "n.nspname !~ '^pg_'",
     "n.nspname", "p.proname", "1, 2, 4"},
    {"\\dn",
     "SELECT n.nspname AS \"Name\", pg_catalog.pg_get_userbyid(n.nspowner) AS \"Owner\" FROM "
     "pg_catalog.pg_namespace n WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'",
     "", "n.nspname", "1"},
}};

// One part of psql's pattern as an anchored regular expression.
std::string regexOf(std::string_view part)
{
    // The anchors make the whole name match: Ord* becomes ^(ord.*)$, while "Ord*" in quotes
    // becomes ^(Ord\*)$.
    std::string regex = "^(";
    bool quoted = false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one quote character; skipping the second
            // keeps it from ending the quoting.
            if (quoted && i + 1 < part.size() && part[i + 1] == '"') {
                regex += "\"";
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && c == '*') {
            regex += ".*";
        } else if (!quoted && c == '?') {
            regex += '.';
        } else {
            if (std::string_view("\\.^$|()[]{}+*?").find(c) != std::string_view::npos)
                regex += '\\';
            // The cast is needed because tolower is undefined for negative char values, which
            // UTF-8 bytes can be.
            regex += quoted ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return regex + ")$";
}

// Where the pattern parts schema and name, at the first dot outside quotes.
std::size_t schemaDot(std::string_view pattern)
{
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A doubled quote flips the flag twice, so the text after it still counts as quoted, as in
        // regexOf.
        if (pattern[i] == '"')
            quoted = !quoted;
        else if (pattern[i] == '.' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> psqlListingQuery(std::string_view word, std::string_view pattern)
{
    if (word.ends_with('+'))
        word.remove_suffix(1);
    for (const Listing& listing : listings) {
        if (listing.word != word)
            continue;
        std::string query(listing.query.starts_with("SELECT") ? listing.query : relations);
        if (!listing.query.starts_with("SELECT"))
            query += listing.query;
        // Without a pattern the listing keeps to the schemas on the search path; false leaves out
        // implicit ones such as pg_catalog.
        if (pattern.empty()) {
            if (!listing.schemaColumn.empty())
                query += " AND " + std::string(listing.schemaColumn) + " = ANY (pg_catalog.current_schemas(false))";
        } else {
            // For \dt, Sales.ord* tests n.nspname against ^(sales)$ and c.relname against
            // ^(ord.*)$. Without a dot just the name is tested, with no search path condition.
            const std::size_t dot = listing.schemaColumn.empty() ? std::string_view::npos : schemaDot(pattern);
            if (dot != std::string_view::npos)
                query +=
                    " AND " + std::string(listing.schemaColumn) + " ~ " + psqlLiteral(regexOf(pattern.substr(0, dot)));
            query += " AND " + std::string(listing.nameColumn) + " ~ "
                     + psqlLiteral(regexOf(dot == std::string_view::npos ? pattern : pattern.substr(dot + 1)));
        }
        return query + " ORDER BY " + std::string(listing.order);
    }
    return std::nullopt;
}

// A name with a schema, such as sales.orders, counts as one relation; an empty pattern does not,
// so a bare \d remains a listing.
bool namesOneRelation(std::string_view pattern)
{
    return !pattern.empty() && pattern.find_first_of("*?") == std::string_view::npos;
}

}  // namespace zeltorav::oracle
