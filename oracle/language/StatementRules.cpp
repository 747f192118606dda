#include "oracle/language/StatementRules.h"

#include "oracle/language/SqlText.h"

#include <array>

namespace zeltorav::oracle {

namespace {

using sqltext::equalsWord;
using sqltext::equalsOneOf;

// SQL*Plus: a statement whose first words name a PL/SQL unit is a block, which ends only at a "/" line.
// The words are followed one at a time until they tell, so a statement of any length costs nothing more.
class SqlPlusRules : public StatementRules {
public:
    void reset() override { state_ = State::FirstWord; }

    void token(SqlTokenKind kind, std::string_view text) override
    {
        if (state_ == State::Block || state_ == State::Plain)
            return;
        state_ = kind == SqlTokenKind::Word ? afterWord(text) : State::Plain;
    }

    bool semicolonEnds() const override { return state_ != State::Block; }

    bool isPlSqlBlock() const override { return state_ == State::Block; }

private:
    // Undecided states name what the words so far still allow; Block and Plain are final.
    enum class State { FirstWord, AfterWith, AfterCreate, AfterCreateOr, AfterCreateAnd, Block, Plain };

    State afterWord(std::string_view word) const
    {
        switch (state_) {
        case State::FirstWord:
            if (equalsOneOf(word, {"DECLARE", "BEGIN"}))
                return State::Block;
            if (equalsWord(word, "WITH"))
                return State::AfterWith;
            return equalsWord(word, "CREATE") ? State::AfterCreate : State::Plain;
        case State::AfterWith: return equalsOneOf(word, {"FUNCTION", "PROCEDURE"}) ? State::Block : State::Plain;
        case State::AfterCreate:
            if (equalsWord(word, "OR"))
                return State::AfterCreateOr;
            // CREATE AND COMPILE / AND RESOLVE JAVA SOURCE
            if (equalsWord(word, "AND"))
                return State::AfterCreateAnd;
            if (equalsOneOf(word, {"EDITIONABLE", "NONEDITIONABLE", "NOFORCE"}))
                return State::AfterCreate;
            return equalsOneOf(word, {"FUNCTION", "PROCEDURE", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY", "JAVA"})
                       ? State::Block
                       : State::Plain;
        case State::AfterCreateOr: return equalsWord(word, "REPLACE") ? State::AfterCreate : State::Plain;
        case State::AfterCreateAnd:
            return equalsOneOf(word, {"COMPILE", "RESOLVE"}) ? State::AfterCreate : State::Plain;
        case State::Block:
        case State::Plain: break;
        }
        return state_;
    }

    State state_ = State::FirstWord;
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

    void token(SqlTokenKind kind, std::string_view text) override
    {
        if (kind == SqlTokenKind::OpenParenthesis) {
            ++parenthesisDepth_;
        } else if (kind == SqlTokenKind::CloseParenthesis) {
            if (parenthesisDepth_ > 0)
                --parenthesisDepth_;
        } else if (kind == SqlTokenKind::Word) {
            word(text);
        }
    }

    bool semicolonEnds() const override { return parenthesisDepth_ == 0 && beginDepth_ == 0; }

private:
    void word(std::string_view word)
    {
        if (wordCount_ < leadingInitials_.size()
            && equalsOneOf(word, {"CREATE", "OR", "REPLACE", "FUNCTION", "PROCEDURE"}))
            leadingInitials_[wordCount_] = sqltext::upperCase(word.substr(0, 1)).front();
        ++wordCount_;
        if (!createsRoutine() || parenthesisDepth_ != 0)
            return;
        if (equalsWord(word, "BEGIN")) {
            ++beginDepth_;
        } else if (equalsWord(word, "CASE")) {
            // CASE also closes with END, which matters only inside a body.
            if (beginDepth_ > 0)
                ++beginDepth_;
        } else if (equalsWord(word, "END")) {
            if (beginDepth_ > 0)
                --beginDepth_;
        }
    }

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

// The sqlite3 shell's rule, that of the library's sqlite3_complete: a statement ends at a semicolon unless
// it is inside the body of CREATE [TEMP] TRIGGER, which ends at "END;". Followed token by token, as the
// library does over the whole text, so that a long statement is read once.
class SqliteRules : public StatementRules {
public:
    void reset() override { state_ = State::Start; }

    void token(SqlTokenKind kind, std::string_view text) override { state_ = next(state_, tokenOf(kind, text)); }

    bool semicolonEnds() const override { return next(state_, Token::Semicolon) == State::Start; }

private:
    enum class State { Start, Normal, Explain, Create, Trigger, Semicolon, End };
    enum class Token { Semicolon, Other, Explain, Create, Temp, Trigger, End };

    static Token tokenOf(SqlTokenKind kind, std::string_view text)
    {
        if (kind == SqlTokenKind::Semicolon)
            return Token::Semicolon;
        if (kind != SqlTokenKind::Word)
            return Token::Other;
        switch (text.size()) {
        case 3: return equalsWord(text, "END") ? Token::End : Token::Other;
        case 4: return equalsWord(text, "TEMP") ? Token::Temp : Token::Other;
        case 6: return equalsWord(text, "CREATE") ? Token::Create : Token::Other;
        case 7:
            if (equalsWord(text, "EXPLAIN"))
                return Token::Explain;
            return equalsWord(text, "TRIGGER") ? Token::Trigger : Token::Other;
        case 9: return equalsWord(text, "TEMPORARY") ? Token::Temp : Token::Other;
        default: return Token::Other;
        }
    }

    static State next(State state, Token token)
    {
        using S = State;
        // One row per state, one column per token, in the order of the enumerations.
        // clang-format off
        static constexpr S table[7][7] = {
            //            ;             other       EXPLAIN     CREATE      TEMP        TRIGGER     END
            /* Start   */ {S::Start,     S::Normal,  S::Explain, S::Create,  S::Normal,  S::Normal,  S::Normal},
            /* Normal  */ {S::Start,     S::Normal,  S::Normal,  S::Normal,  S::Normal,  S::Normal,  S::Normal},
            /* Explain */ {S::Start,     S::Explain, S::Normal,  S::Create,  S::Normal,  S::Normal,  S::Normal},
            /* Create  */ {S::Start,     S::Normal,  S::Normal,  S::Normal,  S::Create,  S::Trigger, S::Normal},
            /* Trigger */ {S::Semicolon, S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::Trigger},
            /* ;       */ {S::Semicolon, S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::End},
            /* END     */ {S::Start,     S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::Trigger, S::Trigger},
        };
        // clang-format on
        return table[static_cast<int>(state)][static_cast<int>(token)];
    }

    State state_ = State::Start;
};

}  // namespace

std::unique_ptr<StatementRules> makeStatementRules(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SqlPlus: return std::make_unique<SqlPlusRules>();
    case Dialect::Psql: return std::make_unique<PsqlRules>();
    case Dialect::Sqlite: return std::make_unique<SqliteRules>();
    }
    return std::make_unique<SqlPlusRules>();
}

}  // namespace zeltorav::oracle
