/*
 * Tracks nested psql conditionals to tell whether the script lines being read run. Each open \if
 * has one entry on a stack, which take() changes and active() reads, so the words must arrive in
 * script order. endOfFile() makes sense only after the last line.
 */
#include "oracle/language/PsqlConditionals.h"

#include "oracle/language/PsqlVariables.h"

#include <algorithm>

namespace zeltorav::oracle {

bool PsqlConditionals::active() const
{
    return std::all_of(blocks_.begin(), blocks_.end(), [](const Block& block) { return block.state == State::Taken; });
}

bool PsqlConditionals::isConditional(std::string_view word)
{
    return word == "\\if" || word == "\\elif" || word == "\\else" || word == "\\endif";
}

std::string PsqlConditionals::take(std::string_view word, const std::string& expression)
{
    std::string refusal;
    // Only a branch that may be taken evaluates its expression.
    const auto truth = [&] {
        const std::optional<bool> value = psqlBoolean(expression);
        if (!value)
            refusal = "unrecognized value \"" + expression + "\" for \"" + std::string(word.substr(1))
                      + " expression\": Boolean expected";
        return value.value_or(false);
    };
    if (word == "\\if") {
        // active() looks at the enclosing blocks here, since the new one is not pushed yet. Inside
        // a branch that does not run, the expression is never evaluated, so a bad one there brings
        // no refusal.
        blocks_.push_back({!active() ? State::Ignored : truth() ? State::Taken : State::NotYet});
        return refusal;
    }
    if (blocks_.empty())
        return std::string(word) + ": no matching \\if";
    Block& block = blocks_.back();
    if (word == "\\endif") {
        blocks_.pop_back();
        return {};
    }
    if (block.seenElse)
        return std::string(word) + ": cannot occur after \\else";
    if (word == "\\else") {
        block.seenElse = true;
        if (block.state == State::NotYet)
            block.state = State::Taken;
        else if (block.state == State::Taken)
            block.state = State::Done;
        return {};
    }
    // Done is final: after \if true, a later \elif moves Taken to Done, and further branches leave
    // it there without evaluating anything. Ignored passes through unchanged too.
    if (block.state == State::Taken)
        block.state = State::Done;
    // A block waits for its branch only where the blocks around it run.
    else if (block.state == State::NotYet && truth())
        block.state = State::Taken;
    return refusal;
}

std::string PsqlConditionals::endOfFile() const
{
    return blocks_.empty() ? std::string() : "reached EOF without finding closing \\endif(s)";
}

}  // namespace zeltorav::oracle
