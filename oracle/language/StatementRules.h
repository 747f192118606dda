#pragma once

#include "oracle/language/ScriptDialect.h"
#include "oracle/language/SqlLexer.h"

#include <memory>
#include <string_view>

namespace zeltorav::oracle {

// A dialect's rule for where a statement ends: it is told the statement's tokens in order and asked, at
// each semicolon outside literals and comments, whether that semicolon ends the statement.
class StatementRules {
public:
    virtual ~StatementRules() = default;

    // A new statement starts.
    virtual void reset() = 0;
    virtual void token(SqlTokenKind kind, std::string_view text) = 0;
    // Asked before the semicolon itself is told as a token.
    virtual bool semicolonEnds() const = 0;
    // A PL/SQL block keeps its semicolons and ends only at a "/" line.
    virtual bool isPlSqlBlock() const { return false; }
};

std::unique_ptr<StatementRules> makeStatementRules(Dialect dialect);

}  // namespace zeltorav::oracle
