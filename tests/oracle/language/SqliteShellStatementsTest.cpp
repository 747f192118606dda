#include "oracle/language/ScriptSplitter.h"
#include "tests/support/SplitScript.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

// The sqlite3 shell ends a statement at the first semicolon after which sqlite3_complete calls the text
// complete; the splitter follows the same rule token by token and must cut every script where it does, and
// send what the shell sends: from the first token up to the semicolon, which SQLite keeps of a schema's text.
std::vector<std::string> shellStatements(const std::string& script)
{
    std::vector<std::string> statements;
    std::string pending;
    for (const char c : script) {
        pending.push_back(c);
        if (c == ';' && sqlite3_complete(pending.c_str())) {
            pending.pop_back();
            const std::size_t first = pending.find_first_not_of(" \t\r\n");
            statements.push_back(pending.substr(first));
            pending.clear();
        }
    }
    return statements;
}

TEST(ScriptSplitter, SqliteStatementsEndWhereTheShellEndsThem)
{
    const char* const scripts[] = {
        "CREATE TRIGGER t1 AFTER INSERT ON t BEGIN\n  UPDATE t SET x = CASE WHEN x > 0 THEN 1 ELSE 0 END;\n"
        "  SELECT 1; END;\nSELECT end FROM t;\n",
        "create temp trigger t2 before delete on t begin select raise(abort, 'no;'); end; select 2;",
        "CREATE TEMPORARY TRIGGER t3 AFTER UPDATE ON t BEGIN SELECT 1;END;SELECT 3;",
        "EXPLAIN CREATE TRIGGER t4 AFTER INSERT ON t BEGIN SELECT 1; END; SELECT 4;",
        "EXPLAIN QUERY PLAN SELECT 1; CREATE TABLE trigger_log (x); CREATE INDEX i ON t (x);",
        "CREATE TABLE \"end\" (x); CREATE VIEW v AS SELECT [x;y] FROM `t;` /* ; */ -- ;\n;",
        "create trigger t5 after insert on t begin select 1; end\n;\nselect 5;",
        "CREATE TRIGGER t6 AFTER INSERT ON t BEGIN SELECT 'END;'; SELECT 1 AS \"END\"; END; SELECT 6;",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        std::vector<std::string> sent;
        for (const ScriptCommand& command : testsupport::splitScript(Dialect::Sqlite, splitScriptLines(script)))
            sent.push_back(command.sendText);
        EXPECT_EQ(sent, shellStatements(script));
    }
}

}  // namespace
}  // namespace zeltorav::oracle
