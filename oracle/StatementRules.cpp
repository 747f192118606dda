/*
 * Decides, per dialect, whether a semicolon ends the statement being collected. The caller resets
 * the rules at the start of a statement, feeds them its tokens in order and asks semicolonEnds at
 * a semicolon. The SQL*Plus and psql rules build their answer from the tokens seen since the
 * reset, whereas the SQLite rule ignores tokens and judges the text itself. makeStatementRules
 * picks the implementation and passes ownership to the caller.
 */
#include "StatementRules.h"

#include "SqlText.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace zeltorav::oracle {

namespace {

using sqltext::upperCase;

// The comparison is exact, so words must be upper-cased before they get here.
bool isOneOf(const std::string& word, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), word) != choices.end();
}

// SQL*Plus: a statement whose first words name a PL/SQL unit is a block, which ends only at a "/" line.
class SqlPlusRules : public StatementRules {
public:
    void reset() override
    {
        words_.clear();
        decision_ = Decision::Undecided;
    }

    void token(SqlTokenKind kind, std::string_view text) override
    {
        // The first verdict holds until reset, so later words such as a BEGIN further on cannot
        // change it, and words_ stops growing.
        if (decision_ != Decision::Undecided)
            return;
        // A token other than a word ends the run of leading words; what has been collected by then
        // must be enough to recognise a block.
        const bool wordsComplete = kind != SqlTokenKind::Word;
        if (!wordsComplete)
            words_.push_back(upperCase(text));
        decision_ = decide(wordsComplete);
    }

    // An undecided statement ends too, so a short one like "CREATE;" is not held back waiting for
    // more words.
    bool semicolonEnds(std::string_view, std::string_view) override { return decision_ != Decision::Block; }

    bool isPlSqlBlock() const override { return decision_ == Decision::Block; }

private:
    enum class Decision { Undecided, Block, Plain };

    // Undecided while the words seen so far could still begin a block.
    Decision decide(bool wordsComplete) const
    {
        std::size_t at = 0;
        const auto wordAt = [&](std::size_t index) -> const std::string* {
            return index < words_.size() ? &words_[index] : nullptr;
        };
        // The answer when the words run out: more may follow after a word, but once another kind
        // of token has come the statement can no longer begin a block.
        const Decision notYet = wordsComplete ? Decision::Plain : Decision::Undecided;
        const std::string* first = wordAt(at++);
        if (!first)
            return notYet;
        if (isOneOf(*first, {"DECLARE", "BEGIN"}))
            return Decision::Block;
        // WITH opens a block only when a function or procedure is declared in the query; WITH t AS
        // (...) is settled as plain at its second word.
        if (*first == "WITH") {
            const std::string* second = wordAt(at);
            if (!second)
                return notYet;
            return isOneOf(*second, {"FUNCTION", "PROCEDURE"}) ? Decision::Block : Decision::Plain;
        }
        if (*first != "CREATE")
            return Decision::Plain;
        // Each pass takes one modifier and at moves forward, so the loop ends at the latest when
        // the words run out. CREATE OR REPLACE EDITIONABLE PACKAGE passes OR with REPLACE, then
        // EDITIONABLE, and becomes a block at PACKAGE; CREATE TABLE is plain at TABLE.
        for (;;) {
            const std::string* word = wordAt(at++);
            if (!word)
                return notYet;
            if (*word == "OR") {
                const std::string* replace = wordAt(at++);
                if (!replace)
                    return notYet;
                if (*replace != "REPLACE")
                    return Decision::Plain;
            } else if (*word == "AND") {
                // CREATE AND COMPILE / AND RESOLVE JAVA SOURCE
                const std::string* how = wordAt(at++);
                if (!how)
                    return notYet;
                if (!isOneOf(*how, {"COMPILE", "RESOLVE"}))
                    return Decision::Plain;
            } else if (!isOneOf(*word, {"EDITIONABLE", "NONEDITIONABLE", "NOFORCE"})) {
                return isOneOf(*word, {"FUNCTION", "PROCEDURE", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY", "JAVA"})
                    ? Decision::Block
                    : Decision::Plain;
            }
        }
    }

    std::vector<std::string> words_;
    Decision decision_ = Decision::Undecided;
};

// psql: a semicolon inside parentheses does not end a statement, nor one inside the BEGIN ... END body
// of CREATE [OR REPLACE] FUNCTION|PROCEDURE (BEGIN ATOMIC), found by psql's own heuristic.
class PsqlRules : public StatementRules {
public:
    void reset() override
    {
        parenthesisDepth_ = 0;
        beginDepth_ = 0;
        wordCount_ = 0;
        leadingInitials_.fill('\0');
    }

    // Literals are ignored, so a function body in dollar quotes, which the lexer delivers as one
    // literal, adds nothing to the depths.
    void token(SqlTokenKind kind, std::string_view text) override
    {
        if (kind == SqlTokenKind::OpenParenthesis) {
            ++parenthesisDepth_;
        } else if (kind == SqlTokenKind::CloseParenthesis) {
            // A stray ")" must not take the depth below zero, since semicolonEnds asks for exactly
            // zero and would then refuse the semicolons that follow.
            if (parenthesisDepth_ > 0)
                --parenthesisDepth_;
        } else if (kind == SqlTokenKind::Word) {
            word(upperCase(text));
        }
    }

    bool semicolonEnds(std::string_view, std::string_view) override
    {
        return parenthesisDepth_ == 0 && beginDepth_ == 0;
    }

private:
    void word(const std::string& word)
    {
        // A word outside the list leaves its slot at zero, which keeps CREATE POLICY from passing
        // for CREATE PROCEDURE through its P. The count still advances, so each initial stays at
        // its word's position.
        if (wordCount_ < leadingInitials_.size() && isOneOf(word, {"CREATE", "OR", "REPLACE", "FUNCTION", "PROCEDURE"}))
            leadingInitials_[wordCount_] = word.front();
        ++wordCount_;
        // Depth is tracked only for routines: in other statements BEGIN is a command of its own,
        // and counting it would swallow its semicolon.
        if (!createsRoutine() || parenthesisDepth_ != 0)
            return;
        // BEGIN ATOMIC SELECT CASE ... END; END; takes the depth through 1, 2, 1 and 0, so only
        // the last semicolon ends the statement.
        if (word == "BEGIN") {
            ++beginDepth_;
        } else if (word == "CASE") {
            // CASE also closes with END, which matters only inside a body.
            if (beginDepth_ > 0)
                ++beginDepth_;
        } else if (word == "END") {
            // An END with no open BEGIN is ignored, which keeps the depth from going negative.
            if (beginDepth_ > 0)
                --beginDepth_;
        }
    }

    // CREATE FUNCTION leaves C and F in the first two slots, CREATE OR REPLACE FUNCTION leaves C,
    // O, R and F. Until enough words have come the slots are zero and the answer is false.
    bool createsRoutine() const
    {
        const auto& w = leadingInitials_;
        const auto routine = [](char c) { return c == 'F' || c == 'P'; };
        return w[0] == 'C' && (routine(w[1]) || (w[1] == 'O' && w[2] == 'R' && routine(w[3])));
    }

    int parenthesisDepth_ = 0;
    int beginDepth_ = 0;
    std::size_t wordCount_ = 0;
    std::array<char, 4> leadingInitials_{};
};

// The sqlite3 shell's rule: a statement ends at the semicolon after which the library calls it complete,
// which keeps the semicolons inside CREATE TRIGGER ... BEGIN ... END.
class SqliteRules : public StatementRules {
public:
    // Nothing to clear: semicolonEnds rebuilds the text on each call.
    void reset() override {}
    void token(SqlTokenKind, std::string_view) override {}

    bool semicolonEnds(std::string_view pendingLines, std::string_view lineThroughSemicolon) override
    {
        // sqlite3_complete needs one zero-terminated string, which two views cannot give, so they
        // are joined here. It must see the statement from its first word to recognise CREATE
        // TRIGGER.
        statement_.assign(pendingLines);
        statement_.append(lineThroughSemicolon);
        return sqlite3_complete(statement_.c_str()) != 0;
    }

private:
    std::string statement_;
};

}  // namespace

std::unique_ptr<StatementRules> makeStatementRules(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SqlPlus: return std::make_unique<SqlPlusRules>();
    case Dialect::Psql: return std::make_unique<PsqlRules>();
    case Dialect::Sqlite: return std::make_unique<SqliteRules>();
    }
    // Reached only if dialect holds a value the switch does not name; the SQL*Plus rules then
    // apply.
    return std::make_unique<SqlPlusRules>();
}

}  // namespace zeltorav::oracle
