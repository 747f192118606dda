#include "oracle/language/ClientCommands.h"

#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"

#include <span>

namespace zeltorav::oracle {
namespace {

// The word the rest of the line starts with, in upper case, up to a blank or a ';'.
std::string nextWord(std::string_view rest)
{
    const std::string word = firstArgumentWord(rest, Quoting::Bare);
    return sqltext::upperCase(std::string_view(word).substr(0, word.find(';')));
}

constexpr std::array<std::span<const ClientCommandRow>, 3> families{sqlPlusCommands, psqlCommands, sqliteShellCommands};

// Where a kind has rows in more than one family, what the runner and the name rules make of it is one thing.
constexpr bool rowsOfAKindAgree()
{
    for (const auto& family : families) {
        for (const ClientCommandRow& row : family) {
            for (const auto& others : families) {
                for (const ClientCommandRow& other : others) {
                    if (other.kind == row.kind && (other.names != row.names || other.shell != row.shell))
                        return false;
                }
            }
        }
    }
    return true;
}
static_assert(rowsOfAKindAgree());

}  // namespace

// psql has no SET of its own, so every SET is the server's; SQLite has no SET statement, so SQL*Plus's is kept
// there.
bool setIsSql(std::string_view, std::string_view rest, Dialect dialect)
{
    switch (dialect) {
    case Dialect::Psql: return true;
    case Dialect::Sqlite: return false;
    case Dialect::SqlPlus: break;
    }
    return sqltext::equalsOneOf(nextWord(rest), {"TRANSACTION", "ROLE", "CONSTRAINT", "CONSTRAINTS"});
}

bool startIsSql(std::string_view, std::string_view rest, Dialect dialect)
{
    return dialect == Dialect::Psql && nextWord(rest) == "TRANSACTION";
}

bool copyIsSql(std::string_view, std::string_view rest, Dialect dialect)
{
    const std::string next = nextWord(rest);
    return dialect == Dialect::Psql || (next != "FROM" && next != "TO");
}

bool archiveIsSql(std::string_view, std::string_view rest, Dialect)
{
    return nextWord(rest) != "LOG";
}

// PostgreSQL has no setting named ERRORS, so SHOW ERRORS is SQL*Plus's there too; SHO is none of its words.
bool showIsSql(std::string_view word, std::string_view rest, Dialect dialect)
{
    return dialect == Dialect::Psql && !nextWord(rest).starts_with("ERR") && word == "SHOW";
}

const ClientCommandRow* clientCommandRow(ClientKind kind)
{
    for (const auto& family : families) {
        for (const ClientCommandRow& row : family) {
            if (row.kind == kind)
                return &row;
        }
    }
    return nullptr;
}

bool abbreviatesSqlPlusCommand(std::string_view word)
{
    for (const ClientCommandRow& row : sqlPlusCommands) {
        if (row.form != Form::Word)
            continue;
        const std::size_t shortest = row.shortest == 0 ? row.word.size() : row.shortest;
        if (abbreviatesKeyword(word, row.word, shortest) || sqltext::equalsWord(word, row.alias))
            return true;
    }
    return false;
}

bool isShellCommand(ClientKind kind)
{
    const ClientCommandRow* row = clientCommandRow(kind);
    return row && row->shell;
}

NameRule nameRuleOf(ClientKind kind)
{
    const ClientCommandRow* row = clientCommandRow(kind);
    return row ? row->names : NameRule::Free;
}

}  // namespace zeltorav::oracle
