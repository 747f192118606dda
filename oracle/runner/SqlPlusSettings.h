#pragma once

#include "oracle/language/StatementKind.h"
#include "oracle/runner/QueryPrinter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// The SET options of SQL*Plus that change what a run writes. The runner echoes every command to the log
// unless the script turns ECHO off, as its output options ask; to a spool file only once it turns it on.
struct SqlPlusSettings {
    bool echo = true;
    // SQL*Plus's own ECHO, off until the script sets ECHO: a spool file holds what SQL*Plus's would.
    bool echoSpooled = false;
    // The rows a query or DML statement must reach for its count to be written; 0: no feedback at all.
    int feedback = 1;
    bool heading = true;
    // Lines of a page of rows: the blank line between pages, the two heading lines and the rows. 0: no
    // headings and one page.
    int pageSize = 53;
    // The widest line of rows; none: lines are never wrapped.
    std::optional<int> lineSize;
    // Off: the output goes to the spool file only.
    bool termOut = true;
    struct ServerOutput {
        bool on = false;
        std::optional<int> size;  // bytes the database keeps; none: unlimited
        bool operator==(const ServerOutput&) const = default;
    } serverOutput;
    // On: a blank line goes on a SQL statement instead of ending it.
    bool sqlBlankLines = false;
};

// Carries out SET's argument: one option or several ("ECHO OFF FEEDBACK OFF"). Options the settings do not
// hold are accepted and change nothing, from the first such word on. Returns the message of a value that
// is not one the option takes; the options before it have been set.
std::optional<std::string> applySet(SqlPlusSettings& settings, std::string_view argument);

// SHOW's line for one option, by SQL*Plus's name or abbreviation; none for an option the settings do not hold.
std::optional<std::string> shownSetting(const SqlPlusSettings& settings, std::string_view option);
// SHOW ALL's lines.
std::vector<std::string> shownSettings(const SqlPlusSettings& settings);

// How a query's rows are laid out under these settings.
QueryLayout queryLayoutOf(const SqlPlusSettings& settings);

// Whether the feedback line of a command of that verb, with that count of rows, is written.
bool writesFeedback(const SqlPlusSettings& settings, SqlVerb verb, long long rowCount);

}  // namespace zeltorav::oracle
