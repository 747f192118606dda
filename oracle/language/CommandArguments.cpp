#include "oracle/language/CommandArguments.h"

#include "oracle/language/SqlText.h"

#include <array>
#include <charconv>

namespace zeltorav::oracle {
namespace {

using sqltext::isBlank;

struct QuotingRule {
    std::string_view quotes;  // the characters that open and close a quoted part
    bool doubledQuote;        // the quote written twice inside stands for itself
    bool backslashEscapes;    // \n, \t and \c inside stand for a line end, a tab and c
    bool withinWord;          // a quoted part may stand anywhere in a word, else only at its start, ending it
};

constexpr std::array<QuotingRule, 5> rules{{
    {"", false, false, false},    // Bare
    {"\"", false, false, false},  // SqlPlus
    {"'\"", true, false, false},  // SqlPlusValues
    {"'", true, true, true},      // Psql
    {"'\"", true, false, true},   // SqliteShell
}};

// The quoted part that opens at at, appended to word; where the text goes on after it.
std::size_t readQuoted(std::string_view text, std::size_t at, const QuotingRule& rule, std::string& word)
{
    const char quote = text[at++];
    while (at < text.size()) {
        const char c = text[at++];
        if (c == quote) {
            if (rule.doubledQuote && at < text.size() && text[at] == quote) {
                word.push_back(quote);
                ++at;
                continue;
            }
            return at;
        }
        if (rule.backslashEscapes && c == '\\' && at < text.size()) {
            const char escaped = text[at++];
            word.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
            continue;
        }
        word.push_back(c);
    }
    return at;
}

}  // namespace

std::vector<std::string> argumentWords(std::string_view arguments, Quoting quoting)
{
    const QuotingRule& rule = rules[static_cast<std::size_t>(quoting)];
    const auto opensQuote = [&](char c) { return rule.quotes.find(c) != std::string_view::npos; };
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < arguments.size()) {
        if (isBlank(arguments[at])) {
            ++at;
            continue;
        }
        std::string word;
        if (!rule.withinWord && opensQuote(arguments[at])) {
            at = readQuoted(arguments, at, rule, word);
        } else {
            while (at < arguments.size() && !isBlank(arguments[at])) {
                if (rule.withinWord && opensQuote(arguments[at])) {
                    at = readQuoted(arguments, at, rule, word);
                } else {
                    word.push_back(arguments[at++]);
                }
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string firstArgumentWord(std::string_view arguments, Quoting quoting)
{
    std::vector<std::string> words = argumentWords(arguments, quoting);
    return words.empty() ? std::string() : std::move(words.front());
}

bool parseNumber(std::string_view word, long long& number)
{
    if (word.starts_with('+'))
        word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

}  // namespace zeltorav::oracle
