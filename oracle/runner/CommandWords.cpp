/*
 * Splits a command's argument into words in one pass over its characters, and reads a single word
 * as a whole number.
 */
#include "oracle/runner/CommandWords.h"

#include "oracle/language/SqlText.h"

#include <charconv>

namespace zeltorav::oracle {

std::vector<std::string> commandWords(std::string_view argument)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < argument.size()) {
        if (sqltext::isBlank(argument[at])) {
            ++at;
            continue;
        }
        std::string word;
        if (argument[at] == '"') {
            const std::size_t closing = argument.find('"', at + 1);
            // A quote left open runs to the argument's end; at then lands past the end, which ends
            // the loop.
            const std::size_t end = closing == std::string_view::npos ? argument.size() : closing;
            word = argument.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            while (at < argument.size() && !sqltext::isBlank(argument[at]))
                word.push_back(argument[at++]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool parseNumber(std::string_view word, long long& number)
{
    // std::from_chars takes a minus sign but no plus.
    if (word.starts_with('+'))
        word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    // The test of end refuses "12abc", of which from_chars reads just the 12.
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

}  // namespace zeltorav::oracle
