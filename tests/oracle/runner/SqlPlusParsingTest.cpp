/*
 * Feeds literal text to the helpers that parse SQL*Plus commands and compares the results with
 * expected values; no database or running script is involved. A test that walks a table of inputs
 * names the current one with SCOPED_TRACE, so a failure points to its text. Mistakes come back as
 * values: an error text in a variant for WHENEVER, a filled optional for SET and for declaring a
 * bind variable.
 */
#include "oracle/runner/BindVariables.h"
#include "oracle/runner/CatalogueText.h"
#include "oracle/runner/ExitAction.h"
#include "oracle/runner/SqlPlusSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zeltorav::oracle {
namespace {

TEST(SqlPlusParsing, Whenever)
{
    using End = TransactionEnd;
    const struct {
        const char* argument;
        bool sqlError;
        // EXIT ends with Commit unless told otherwise, CONTINUE with None. FAILURE and SQL.SQLCODE
        // both give code 1, WARNING gives 2, and :status leaves the code empty and keeps the
        // variable's name instead.
        ErrorReaction reaction;
    } cases[] = {
        {"SQLERROR EXIT", true, {ExitAction{std::nullopt, {}, End::Commit}, End::None}},
        {"sqlerror exit failure rollback", true, {ExitAction{1, {}, End::Rollback}, End::None}},
        {"SQLERROR EXIT SQL.SQLCODE", true, {ExitAction{1, {}, End::Commit}, End::None}},
        {"OSERROR EXIT -3 COMMIT", false, {ExitAction{-3, {}, End::Commit}, End::None}},
        {"OSERROR EXIT :status", false, {ExitAction{std::nullopt, "status", End::Commit}, End::None}},
        {"SQLERROR EXIT WARNING ROLL", true, {ExitAction{2, {}, End::Rollback}, End::None}},
        {"SQLERROR CONTINUE", true, {std::nullopt, End::None}},
        {"SQLERROR CONTINUE NONE", true, {std::nullopt, End::None}},
        {"OSERROR CONTINUE COMMIT", false, {std::nullopt, End::Commit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const auto parsed = parseWhenever(c.argument);
        // The text after << is evaluated only when the assertion fails, so std::get<std::string>
        // does not throw for a command that parsed.
        ASSERT_TRUE(std::holds_alternative<WheneverCommand>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<WheneverCommand>(parsed).sqlError, c.sqlError);
        EXPECT_TRUE(std::get<WheneverCommand>(parsed).reaction == c.reaction);
    }
    // Each of these lacks a part, has an unknown word or goes on after a complete command.
    for (const char* wrong : {"", "SQLERROR", "ERROR EXIT", "SQLERROR STOP", "SQLERROR EXIT LATER",
                              "SQLERROR EXIT 1 COMMIT NOW", "SQLERROR CONTINUE LATER", "OSERROR CONTINUE NONE 1"}) {
        SCOPED_TRACE(wrong);
        EXPECT_TRUE(std::holds_alternative<std::string>(parseWhenever(wrong)));
    }
}

TEST(SqlPlusParsing, SetOptions)
{
    // One object is carried through all the steps, so their order matters.
    SqlPlusSettings settings;
    EXPECT_EQ(applySet(settings, "SERVEROUTPUT ON SIZE 100000 FORMAT WORD_WRAPPED"), std::nullopt);
    EXPECT_TRUE(settings.serverOutput.on);
    EXPECT_EQ(settings.serverOutput.size, 100000);
    EXPECT_EQ(applySet(settings, "serverout on size unlimited"), std::nullopt);
    EXPECT_EQ(settings.serverOutput.size, std::nullopt);
    EXPECT_EQ(shownSetting(settings, "SERVEROUTPUT"), "serveroutput ON SIZE UNLIMITED");
    // Turned off so that the loop can detect a half-applied command: SERVEROUTPUT ON SIZE 10
    // starts with a valid ON, yet on must still be false afterwards.
    EXPECT_EQ(applySet(settings, "SERVEROUTPUT OFF"), std::nullopt);
    EXPECT_FALSE(settings.serverOutput.on);
    for (const char* wrong :
         {"SERVEROUTPUT", "SERVEROUTPUT ON SIZE 10", "SERVEROUTPUT ON FORMAT PRETTY", "SERVEROUTPUT ON LOUDLY"}) {
        SCOPED_TRACE(wrong);
        EXPECT_NE(applySet(settings, wrong), std::nullopt);
        EXPECT_FALSE(settings.serverOutput.on) << "a wrong SERVEROUTPUT changes nothing";
    }
    // The options before one the settings do not hold are set; that one and all after it are accepted.
    EXPECT_EQ(applySet(settings, "ECHO OFF HEADING OFF COLSEP | FEEDBACK OFF"), std::nullopt);
    EXPECT_FALSE(settings.echo);
    EXPECT_FALSE(settings.heading);
    // FEEDBACK OFF stands after COLSEP and is not applied, so feedback keeps the 1 it started
    // with.
    EXPECT_EQ(settings.feedback, 1);
    EXPECT_EQ(applySet(settings, ""), "SET needs an option and its value.");
}

TEST(SqlPlusParsing, FeedbackCountsOnlyRowsFromItsNumberOn)
{
    SqlPlusSettings settings;
    // With 3 as the threshold, 2 selected rows are silent and 3 are reported, but so are 0 rows.
    // The -1 passed for CREATE is not held against the threshold either; a feedback of 0 silences
    // it.
    settings.feedback = 3;
    EXPECT_FALSE(writesFeedback(settings, SqlVerb::Select, 2));
    EXPECT_TRUE(writesFeedback(settings, SqlVerb::Select, 3));
    EXPECT_TRUE(writesFeedback(settings, SqlVerb::Select, 0)) << "no rows selected";
    EXPECT_FALSE(writesFeedback(settings, SqlVerb::Update, 1));
    EXPECT_TRUE(writesFeedback(settings, SqlVerb::Create, -1));
    settings.feedback = 0;
    EXPECT_FALSE(writesFeedback(settings, SqlVerb::Create, -1));
    EXPECT_FALSE(writesFeedback(settings, SqlVerb::PlSqlBlock, -1));
}

TEST(SqlPlusParsing, TheStoredObjectShowErrorsTellsOf)
{
    const struct {
        const char* sendText;
        const char* object;
        // The type and the name as written, schema and quotes included; both are empty for a
        // TABLE. A parenthesis or line break also ends the name: hr.raise(p NUMBER) gives
        // hr.raise.
        std::pair<std::string, std::string> stored;
    } cases[] = {
        {"CREATE OR REPLACE PROCEDURE hr.raise(p NUMBER) AS BEGIN NULL; END;", "PROCEDURE", {"PROCEDURE", "hr.raise"}},
        {"create package body \"Pay Roll\" is end;", "PACKAGE BODY", {"PACKAGE BODY", "\"Pay Roll\""}},
        {"CREATE OR REPLACE FORCE EDITIONABLE VIEW v AS SELECT 1 FROM dual", "VIEW", {"VIEW", "v"}},
        {"CREATE TRIGGER t_audit\nBEFORE INSERT ON t", "TRIGGER", {"TRIGGER", "t_audit"}},
        {"CREATE TABLE t (x NUMBER)", "TABLE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendText);
        EXPECT_EQ(storedObjectOf(c.sendText, c.object), c.stored);
    }
}

TEST(SqlPlusParsing, BindVariablesAreFoundOutsideQuotesAndComments)
{
    BindVariables variables;
    ASSERT_EQ(variables.declare("n NUMBER"), std::nullopt);
    ASSERT_EQ(variables.declare("Name VARCHAR2(20 CHAR) = 'it''s'"), std::nullopt);
    // The lookup ignores case, and the doubled quote in the initial value counts as one.
    EXPECT_EQ(variables.find("NAME")->value.toString(), QStringLiteral("it's"));
    const struct {
        const char* sql;
        Dialect dialect;
        // Names keep the order and case of the text, and only an exact repeat is dropped: the
        // first case gives n, N and name, since other is not declared. The colons of ::, := and
        // a:n start no variable.
        std::vector<std::string> named;
    } cases[] = {
        {"SELECT :n, :N, :name, :other FROM t WHERE x = :n", Dialect::SqlPlus, {"n", "N", "name"}},
        {"SELECT ':n', \":n\" -- :n\n /* :n */ FROM t", Dialect::SqlPlus, {}},
        {"SELECT x::n, y FROM t WHERE a=:n", Dialect::Psql, {"n"}},
        {"DO $body$ BEGIN x := :n; END $body$", Dialect::Psql, {}},
        {"BEGIN :n := :name || 'x'; END;", Dialect::SqlPlus, {"n", "name"}},
        {"SELECT a:n FROM t", Dialect::SqlPlus, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(variables.namedIn(c.sql, c.dialect), c.named);
    }
}

}  // namespace
}  // namespace zeltorav::oracle
