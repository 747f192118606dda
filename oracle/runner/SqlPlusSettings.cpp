#include "oracle/runner/SqlPlusSettings.h"

#include "oracle/language/CommandArguments.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"

#include <algorithm>
#include <functional>

namespace zeltorav::oracle {
namespace {

using Words = std::vector<std::string>;

std::optional<bool> onOff(const std::string& word)
{
    const std::string upper = sqltext::upperCase(word);
    if (upper == "ON")
        return true;
    if (upper == "OFF")
        return false;
    return std::nullopt;
}

std::string onOffText(bool on)
{
    return on ? "ON" : "OFF";
}

std::string quoted(const std::string& word)
{
    return '"' + word + '"';
}

struct Option {
    const char* name;
    std::size_t shortest;
    // Takes the option's values from words at `at` on and moves `at` past them; a message when they are wrong.
    std::function<std::optional<std::string>(SqlPlusSettings&, const Words&, std::size_t& at)> set;
    std::function<std::string(const SqlPlusSettings&)> show;
};

std::optional<std::string> takeSwitch(const char* name, bool& value, const Words& words, std::size_t& at)
{
    const std::optional<bool> on = at < words.size() ? onOff(words[at]) : std::nullopt;
    if (!on)
        return std::string("SET ") + name + " takes ON or OFF"
               + (at < words.size() ? ", not " + quoted(words[at]) : std::string()) + '.';
    value = *on;
    ++at;
    return std::nullopt;
}

std::optional<std::string> takeNumber(const char* name, int& value, long long lowest, long long highest,
                                      const Words& words, std::size_t& at)
{
    long long number = 0;
    if (at >= words.size() || !parseNumber(words[at], number) || number < lowest || number > highest)
        return std::string("SET ") + name + " takes a number from " + std::to_string(lowest) + " to "
               + std::to_string(highest) + (at < words.size() ? ", not " + quoted(words[at]) : std::string()) + '.';
    value = int(number);
    ++at;
    return std::nullopt;
}

// SERVEROUTPUT ON|OFF [SIZE n|UNLIMITED] [FORMAT WRAPPED|WORD_WRAPPED|TRUNCATED]: lines are written as the
// database gives them, so the format changes nothing.
std::optional<std::string> takeServerOutput(SqlPlusSettings& settings, const Words& words, std::size_t& at)
{
    SqlPlusSettings::ServerOutput output = settings.serverOutput;
    if (const std::optional<std::string> wrong = takeSwitch("SERVEROUTPUT", output.on, words, at))
        return wrong;
    while (at < words.size()) {
        if (abbreviatesKeyword(words[at], "SIZE", 3) && at + 1 < words.size()) {
            if (abbreviatesKeyword(words[at + 1], "UNLIMITED", 3)) {
                output.size.reset();
                at += 2;
                continue;
            }
            int size = 0;
            ++at;
            if (const std::optional<std::string> wrong =
                    takeNumber("SERVEROUTPUT SIZE", size, 2000, 1'000'000, words, at))
                return wrong;
            output.size = size;
        } else if (abbreviatesKeyword(words[at], "FORMAT", 3) && at + 1 < words.size()
                   && (abbreviatesKeyword(words[at + 1], "WRAPPED", 3)
                       || abbreviatesKeyword(words[at + 1], "WORD_WRAPPED", 3)
                       || abbreviatesKeyword(words[at + 1], "TRUNCATED", 3))) {
            at += 2;
        } else {
            return "SET SERVEROUTPUT takes SIZE n or FORMAT WRAPPED, WORD_WRAPPED or TRUNCATED, not "
                   + quoted(words[at]) + '.';
        }
    }
    settings.serverOutput = output;
    return std::nullopt;
}

const std::vector<Option>& options()
{
    static const std::vector<Option> table = {
        {"ECHO", 4,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) {
             std::optional<std::string> wrong = takeSwitch("ECHO", s.echo, w, at);
             if (!wrong)
                 s.echoSpooled = s.echo;
             return wrong;
         },
         [](const SqlPlusSettings& s) { return "echo " + onOffText(s.echo); }},
        {"FEEDBACK", 4,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) -> std::optional<std::string> {
             if (at < w.size())
                 if (const std::optional<bool> on = onOff(w[at])) {
                     s.feedback = *on ? 1 : 0;
                     ++at;
                     return std::nullopt;
                 }
             int rows = 0;
             if (takeNumber("FEEDBACK", rows, 0, 50'000, w, at))
                 return "SET FEEDBACK takes ON, OFF or a number of rows"
                        + (at < w.size() ? ", not " + quoted(w[at]) : std::string()) + '.';
             s.feedback = rows;
             return std::nullopt;
         },
         [](const SqlPlusSettings& s) {
             return s.feedback == 0 ? std::string("feedback OFF")
                                    : "FEEDBACK ON for " + std::to_string(s.feedback) + " or more rows";
         }},
        {"HEADING", 3,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) { return takeSwitch("HEADING", s.heading, w, at); },
         [](const SqlPlusSettings& s) { return "heading " + onOffText(s.heading); }},
        {"PAGESIZE", 5,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) {
             return takeNumber("PAGESIZE", s.pageSize, 0, 50'000, w, at);
         },
         [](const SqlPlusSettings& s) { return "pagesize " + std::to_string(s.pageSize); }},
        {"LINESIZE", 3,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) {
             int width = 0;
             std::optional<std::string> wrong = takeNumber("LINESIZE", width, 1, 32'767, w, at);
             if (!wrong)
                 s.lineSize = width;
             return wrong;
         },
         [](const SqlPlusSettings& s) {
             return s.lineSize ? "linesize " + std::to_string(*s.lineSize) : std::string("linesize unlimited");
         }},
        {"TERMOUT", 4,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) { return takeSwitch("TERMOUT", s.termOut, w, at); },
         [](const SqlPlusSettings& s) { return "termout " + onOffText(s.termOut); }},
        {"SERVEROUTPUT", 9, takeServerOutput,
         [](const SqlPlusSettings& s) {
             if (!s.serverOutput.on)
                 return std::string("serveroutput OFF");
             return "serveroutput ON SIZE "
                    + (s.serverOutput.size ? std::to_string(*s.serverOutput.size) : std::string("UNLIMITED"));
         }},
        {"SQLBLANKLINES", 5,
         [](SqlPlusSettings& s, const Words& w, std::size_t& at) {
             return takeSwitch("SQLBLANKLINES", s.sqlBlankLines, w, at);
         },
         [](const SqlPlusSettings& s) { return "sqlblanklines " + onOffText(s.sqlBlankLines); }},
    };
    return table;
}

const Option* optionNamed(std::string_view word)
{
    for (const Option& option : options())
        if (abbreviatesKeyword(word, option.name, option.shortest))
            return &option;
    return nullptr;
}

}  // namespace

std::optional<std::string> applySet(SqlPlusSettings& settings, std::string_view argument)
{
    const Words words = argumentWords(argument, Quoting::SqlPlus);
    if (words.empty())
        return "SET needs an option and its value.";
    std::size_t at = 0;
    while (at < words.size()) {
        const Option* option = optionNamed(words[at]);
        if (!option)
            return std::nullopt;
        ++at;
        if (std::optional<std::string> wrong = option->set(settings, words, at))
            return wrong;
    }
    return std::nullopt;
}

std::optional<std::string> shownSetting(const SqlPlusSettings& settings, std::string_view option)
{
    if (const Option* known = optionNamed(option))
        return known->show(settings);
    return std::nullopt;
}

std::vector<std::string> shownSettings(const SqlPlusSettings& settings)
{
    std::vector<std::string> lines;
    for (const Option& option : options())
        lines.push_back(option.show(settings));
    return lines;
}

QueryLayout queryLayoutOf(const SqlPlusSettings& settings)
{
    // Without headings the pages only bound how many rows are held at once.
    constexpr int pageFrame = 3;
    constexpr int rowsWithoutPages = 50;
    const bool paged = settings.pageSize > 0;
    QueryLayout layout;
    layout.headings = settings.heading && paged;
    layout.rowsPerPage = paged ? std::max(1, settings.pageSize - pageFrame) : rowsWithoutPages;
    layout.lineSize = settings.lineSize;
    return layout;
}

bool writesFeedback(const SqlPlusSettings& settings, SqlVerb verb, long long rowCount)
{
    if (settings.feedback == 0)
        return false;
    const bool counted = verb == SqlVerb::Select || verb == SqlVerb::Insert || verb == SqlVerb::Update
                         || verb == SqlVerb::Delete || verb == SqlVerb::Merge;
    // "no rows selected" is written whatever the number.
    return !counted || rowCount <= 0 || rowCount >= settings.feedback;
}

}  // namespace zeltorav::oracle
