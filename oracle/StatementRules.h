#pragma once

#include "ScriptDialect.h"
#include "SqlLexer.h"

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
    // The statement's text is pendingLines followed by lineThroughSemicolon.
    virtual bool semicolonEnds(std::string_view pendingLines, std::string_view lineThroughSemicolon) = 0;
    // A PL/SQL block keeps its semicolons and ends only at a "/" line.
    virtual bool isPlSqlBlock() const { return false; }
};

std::unique_ptr<StatementRules> makeStatementRules(Dialect dialect);

}  // namespace zeltorav::oracle
