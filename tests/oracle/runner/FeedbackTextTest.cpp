/*
 * Checks the line of feedback given after a statement, without a database. Each case sends its
 * text through sqlKindOf in its own dialect, hands the resulting kind and a row count to
 * feedbackText, and compares the whole line. Since the two functions are tested as a pair, a
 * failing case can come from a misread statement as well as from wrong wording.
 */
#include "oracle/language/StatementKind.h"
#include "oracle/runner/FeedbackText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zeltorav::oracle {
namespace {

// One statement with the feedback expected for it.
struct FeedbackCase {
    // Becomes part of the test's name, so it has to be unique in the list and made of letters,
    // digits and underscores only.
    const char* name;
    // The same word can mean different things: "begin" with Dialect::Psql starts a transaction and
    // gives "Statement processed.", while in SQL*Plus it opens a PL/SQL block. In the Psql and
    // Sqlite cases "end" commits.
    Dialect dialect;
    // The text without the terminator that ends it in a script; a semicolon inside a block belongs
    // to the block. Leading comments and parentheses are passed over, and a WITH is named after
    // its main statement, so "with x as (...) insert" gives "1 row created.". Words inside quotes
    // do not count: SELECT 'drop table t' is a query.
    std::string sendText;
    // Counts only for queries and row changes: CREATE SEQUENCE with 5 still gives "Sequence
    // created.". For 1 the wording is singular. For 0 a query says "no rows selected" but a merge
    // says "0 rows merged.". A count of -1 is unknown and gives "Statement processed.".
    long long rowCount;
    std::string feedback;
};

// GoogleTest finds this by the argument's namespace and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const FeedbackCase& feedbackCase, std::ostream* out)
{
    *out << feedbackCase.name;
}

class Feedback : public testing::TestWithParam<FeedbackCase> {};

// The row count plays no part in finding the kind, so the statement is classified first and the
// count only shapes the words.
TEST_P(Feedback, InSqlPlusWords)
{
    EXPECT_EQ(feedbackText(sqlKindOf(GetParam().sendText, GetParam().dialect), GetParam().rowCount),
              GetParam().feedback);
}

// Words between CREATE or DROP and the object fall away: "create global temporary table" gives
// "Table created.". Words that belong to the object's type stay, as in "Package body created.",
// "Materialized view created." and "Database link dropped.". TRUNCATE speaks of a table even where
// the word TABLE is left out, and RENAME gives "Table renamed.". A statement that fits no other
// group, such as EXPLAIN PLAN, ends at "Statement processed.". The function at the end turns each
// case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Statements, Feedback,
    testing::Values(
        FeedbackCase{"OneRowCreated", Dialect::SqlPlus, "insert into t values (1)", 1, "1 row created."},
        FeedbackCase{"AfterLeadingComments", Dialect::SqlPlus, "  -- note\n/* c */ UPDATE t set a = 1", 3,
                     "3 rows updated."},
        FeedbackCase{"RowsDeleted", Dialect::SqlPlus, "delete from t", 2, "2 rows deleted."},
        FeedbackCase{"NoRowsMerged", Dialect::SqlPlus,
                     "merge into t using s on (t.a = s.a) when matched then update set b = 1", 0, "0 rows merged."},
        FeedbackCase{"UnknownCount", Dialect::SqlPlus, "insert into t select * from s", -1, "Statement processed."},
        FeedbackCase{"NoRowsSelected", Dialect::SqlPlus, "select * from t", 0, "no rows selected"},
        FeedbackCase{"OneRowSelected", Dialect::SqlPlus, "SELECT 'drop table t' FROM dual", 1, "1 row selected."},
        FeedbackCase{"WithQuery", Dialect::SqlPlus,
                     "with x as (select 1 a from dual), y as (select a from x) select * from y", 12,
                     "12 rows selected."},
        FeedbackCase{"WithInsert", Dialect::Psql, "with x as (select 1 a) insert into t select a from x", 1,
                     "1 row created."},
        FeedbackCase{"ParenthesisedQuery", Dialect::SqlPlus, "(select 1 from dual) union select 2 from dual", 2,
                     "2 rows selected."},
        FeedbackCase{"TableCreated", Dialect::SqlPlus, "create table t (a int)", 0, "Table created."},
        FeedbackCase{"TemporaryTable", Dialect::SqlPlus, "create global temporary table g (a int)", 0,
                     "Table created."},
        FeedbackCase{"PackageBody", Dialect::SqlPlus, "CREATE OR REPLACE EDITIONABLE PACKAGE BODY p AS END;", 0,
                     "Package body created."},
        FeedbackCase{"UniqueIndex", Dialect::SqlPlus, "create unique index i on t (a)", 0, "Index created."},
        FeedbackCase{"ForcedView", Dialect::SqlPlus, "create or replace force view v as select 1 x from dual", 0,
                     "View created."},
        FeedbackCase{"PublicSynonym", Dialect::SqlPlus, "create public synonym s for t", 0, "Synonym created."},
        FeedbackCase{"MaterializedView", Dialect::SqlPlus, "create materialized view mv as select 1 x from dual", 0,
                     "Materialized view created."},
        FeedbackCase{"Sequence", Dialect::SqlPlus, "create sequence s", 5, "Sequence created."},
        FeedbackCase{"User", Dialect::SqlPlus, "create user u identified by x", 0, "User created."},
        FeedbackCase{"Trigger", Dialect::SqlPlus, "create or replace trigger tr before insert on t begin null; end;", 0,
                     "Trigger created."},
        FeedbackCase{"Procedure", Dialect::SqlPlus, "create procedure p is begin null; end;", 0, "Procedure created."},
        FeedbackCase{"TableAltered", Dialect::SqlPlus, "alter table t add b int", 0, "Table altered."},
        FeedbackCase{"SessionAltered", Dialect::SqlPlus, "alter session set nls_date_format = 'YYYY'", 0,
                     "Session altered."},
        FeedbackCase{"IndexDropped", Dialect::SqlPlus, "drop index i", 0, "Index dropped."},
        FeedbackCase{"DatabaseLinkDropped", Dialect::SqlPlus, "drop public database link l", 0,
                     "Database link dropped."},
        FeedbackCase{"TableTruncated", Dialect::SqlPlus, "truncate table t", 0, "Table truncated."},
        FeedbackCase{"TruncateWithoutTableWord", Dialect::Psql, "truncate t", 0, "Table truncated."},
        FeedbackCase{"Grant", Dialect::SqlPlus, "grant select on t to u", 0, "Grant succeeded."},
        FeedbackCase{"Revoke", Dialect::SqlPlus, "revoke select on t from u", 0, "Revoke succeeded."},
        FeedbackCase{"Rename", Dialect::SqlPlus, "rename a to b", 0, "Table renamed."},
        FeedbackCase{"Comment", Dialect::SqlPlus, "comment on table t is 'x'", 0, "Comment created."},
        FeedbackCase{"Commit", Dialect::SqlPlus, "commit work", 0, "Commit complete."},
        FeedbackCase{"Rollback", Dialect::SqlPlus, "rollback", 0, "Rollback complete."},
        FeedbackCase{"RollbackToSavepoint", Dialect::SqlPlus, "rollback to savepoint s", 0, "Rollback complete."},
        FeedbackCase{"Savepoint", Dialect::SqlPlus, "savepoint s", 0, "Savepoint created."},
        FeedbackCase{"AnonymousBlock", Dialect::SqlPlus, "begin\n  null;\nend;", 0,
                     "PL/SQL procedure successfully completed."},
        FeedbackCase{"DeclareBlock", Dialect::SqlPlus, "declare n number; begin null; end;", 0,
                     "PL/SQL procedure successfully completed."},
        FeedbackCase{"PostgreSqlBeginIsNoBlock", Dialect::Psql, "begin", 0, "Statement processed."},
        FeedbackCase{"PostgreSqlEndCommits", Dialect::Psql, "end", 0, "Commit complete."},
        FeedbackCase{"SqliteEndTransactionCommits", Dialect::Sqlite, "END TRANSACTION", 0, "Commit complete."},
        FeedbackCase{"AnythingElse", Dialect::SqlPlus, "explain plan for select 1 from dual", 0,
                     "Statement processed."}),
    [](const testing::TestParamInfo<FeedbackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltorav::oracle
