#pragma once

#include "oracle/language/ScriptDialect.h"

#include <array>

namespace zeltorav::oracle {

// The ways the text of a script may be read: by SQL*Plus and Oracle, by PostgreSQL with standard strings,
// by PostgreSQL with standard_conforming_strings off (backslash escapes in '...', as MySQL reads them by
// default), and by SQLite.
enum class SqlReading { Oracle, Postgres, PostgresBackslashStrings, Sqlite };

constexpr std::array<SqlReading, 4> everySqlReading{SqlReading::Oracle, SqlReading::Postgres,
                                                    SqlReading::PostgresBackslashStrings, SqlReading::Sqlite};

constexpr Dialect dialectOf(SqlReading reading)
{
    switch (reading) {
    case SqlReading::Oracle: return Dialect::SqlPlus;
    case SqlReading::Postgres:
    case SqlReading::PostgresBackslashStrings: return Dialect::Psql;
    case SqlReading::Sqlite: break;
    }
    return Dialect::Sqlite;
}

// Whether a plain '...' string takes backslash escapes.
constexpr bool backslashStringsOf(SqlReading reading)
{
    return reading == SqlReading::PostgresBackslashStrings;
}

}  // namespace zeltorav::oracle
