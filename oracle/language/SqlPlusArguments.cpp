/*
 * Reads the argument texts of the SQL*Plus commands DEFINE, ACCEPT and COLUMN into small structs.
 * Words and quotes are split by argumentWords, and abbreviatesKeyword decides which option a word
 * stands for. The functions keep no state between calls, and an empty optional means that the
 * arguments do not fit or, for COLUMN, hold no NEW_VALUE.
 */
#include "oracle/language/SqlPlusArguments.h"

#include "common/AsciiCase.h"
#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlText.h"

namespace zeltorav::oracle {

using sqltext::isBlank;

// Asked of every line's first word against every command word: it copies nothing.
bool abbreviatesKeyword(std::string_view word, std::string_view keyword, std::size_t shortest)
{
    // The upper bound also keeps keyword[i] in range. Only word is raised to upper case, so
    // keyword must be passed in capitals: with DEFAULT and 3, "def" fits, "de" and "defx" do not.
    if (word.size() < shortest || word.size() > keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (upperCaseAscii(word[i]) != keyword[i])
            return false;
    }
    return true;
}

std::optional<DefineArguments> defineArgumentsOf(std::string_view arguments)
{
    arguments = sqltext::trim(arguments);
    DefineArguments define;
    std::size_t nameEnd = 0;
    while (nameEnd < arguments.size() && !isBlank(arguments[nameEnd]) && arguments[nameEnd] != '=')
        ++nameEnd;
    define.name = std::string(arguments.substr(0, nameEnd));
    const std::string_view rest = sqltext::trim(arguments.substr(nameEnd));
    if (rest.empty())
        return define;
    // "x 5" and "= 5" end here, the one for lack of '=', the other for lack of a name.
    if (rest.front() != '=' || define.name.empty())
        return std::nullopt;
    const std::string_view text = sqltext::trim(rest.substr(1));
    // Unquoted, the text is its first word; quoted, all that the quotes hold.
    const std::vector<std::string> words = argumentWords(text, Quoting::SqlPlusValues);
    // "x =" sets an empty value, which differs from the absent value of a plain "x".
    define.value = words.empty() ? std::string() : words.front();
    return define;
}

std::optional<AcceptArguments> acceptArgumentsOf(std::string_view arguments, std::string& error)
{
    const std::vector<std::string> words = argumentWords(arguments, Quoting::SqlPlusValues);
    if (words.empty()) {
        error = "ACCEPT needs the name of a variable";
        return std::nullopt;
    }
    AcceptArguments accept;
    accept.name = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool hasNext = i + 1 < words.size();
        // The type is accepted but not kept. Where shortest is the keyword's full length, as 4 for
        // CHAR, no abbreviation is taken.
        if (abbreviatesKeyword(word, "NUMBER", 3) || abbreviatesKeyword(word, "CHAR", 4)
            || abbreviatesKeyword(word, "DATE", 4) || abbreviatesKeyword(word, "BINARY_FLOAT", 12)
            || abbreviatesKeyword(word, "BINARY_DOUBLE", 13)) {
            continue;
        }
        // An option's value is consumed with it, so in "DEFAULT hide" the second word is the
        // default and hides nothing. Without a following word, FORMAT, DEFAULT and PROMPT end in
        // the error below.
        if (abbreviatesKeyword(word, "FORMAT", 3) && hasNext) {
            ++i;
        } else if (abbreviatesKeyword(word, "DEFAULT", 3) && hasNext) {
            accept.defaultValue = words[++i];
        } else if (abbreviatesKeyword(word, "PROMPT", 6) && hasNext) {
            accept.prompt = words[++i];
        } else if (abbreviatesKeyword(word, "NOPROMPT", 4)) {
            accept.noPrompt = true;
        } else if (abbreviatesKeyword(word, "HIDE", 4)) {
            accept.hidden = true;
        } else {
            error = "ACCEPT does not take \"" + word + "\" here";
            return std::nullopt;
        }
    }
    return accept;
}

std::optional<NewValue> newValueOf(std::string_view arguments)
{
    const std::vector<std::string> words = argumentWords(arguments, Quoting::SqlPlusValues);
    // Word 0 is the column, so the search starts at 1, and it stops early enough for a variable to
    // follow. Adding to i instead of subtracting from size() avoids an unsigned wrap when there
    // are no words.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (abbreviatesKeyword(words[i], "NEW_VALUE", 5))
            return NewValue{words.front(), words[i + 1]};
    }
    return std::nullopt;
}

}  // namespace zeltorav::oracle
