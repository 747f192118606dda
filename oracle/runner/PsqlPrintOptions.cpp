/*
 * Changes psql's print settings as \pset asks and lays them over a query's layout. applyPset
 * matches the option name, changes at most one setting, and returns nothing when the option is
 * accepted or a message when it is refused, in which case the settings stay as they were. applied
 * works on its own copy of the layout, so a one-time request for expanded records leaves the
 * stored options alone.
 */
#include "oracle/runner/PsqlPrintOptions.h"

#include "oracle/language/PsqlVariables.h"

#include <array>
#include <string_view>

namespace zeltorav::oracle {
namespace {

// The options psql has that change nothing in the log: its borders, titles, pagers and formats of its own.
constexpr std::array<std::string_view, 17> optionsWithoutEffect{"border",
                                                                "columns",
                                                                "csv_fieldsep",
                                                                "footer",
                                                                "linestyle",
                                                                "pager",
                                                                "pager_min_lines",
                                                                "recordsep",
                                                                "recordsep_zero",
                                                                "fieldsep_zero",
                                                                "tableattr",
                                                                "title",
                                                                "unicode_border_linestyle",
                                                                "unicode_column_linestyle",
                                                                "unicode_header_linestyle",
                                                                "xheader_width",
                                                                "numericlocale"};

// Without a value the setting flips. With one, psqlBoolean has to understand it; otherwise the
// setting stays and the message names the option.
std::optional<std::string> toggle(bool& setting, const std::string& option, const std::optional<std::string>& value)
{
    if (!value) {
        setting = !setting;
        return std::nullopt;
    }
    const std::optional<bool> truth = psqlBoolean(*value);
    if (!truth)
        return "unrecognized value \"" + *value + "\" for \"" + option + "\": Boolean expected";
    setting = *truth;
    return std::nullopt;
}

}  // namespace

QueryLayout PsqlPrintOptions::applied(QueryLayout layout, bool expandedOnce) const
{
    layout.nullText = nullText;
    // tuplesOnly can take headings away, but turning it off does not bring back headings the
    // layout itself lacks.
    layout.headings = layout.headings && !tuplesOnly;
    layout.expanded = expanded || expandedOnce;
    // A separator being present is what makes QueryPrinter write unaligned rows, so it is set just
    // for them. The printer tests expanded first, which therefore wins over unaligned.
    if (unaligned)
        layout.fieldSeparator = fieldSeparator;
    return layout;
}

std::optional<std::string> applyPset(PsqlPrintOptions& options, const std::string& option,
                                     const std::optional<std::string>& value)
{
    if (option == "format") {
        if (!value)
            return std::nullopt;
        const std::string formats[] = {"aligned", "unaligned",       "asciidoc", "csv",    "html",
                                       "latex",   "latex-longtable", "troff-ms", "wrapped"};
        // A prefix is enough, and the first match in array order counts: u gives unaligned, and
        // latex stops before latex-longtable. An empty value is a prefix of every name, so it is
        // refused explicitly. Formats other than unaligned are accepted but just clear the flag.
        for (const std::string& format : formats) {
            if (!format.starts_with(*value) || value->empty())
                continue;
            options.unaligned = format == "unaligned";
            return std::nullopt;
        }
        return "\\pset: allowed formats are aligned, asciidoc, csv, html, latex, latex-longtable, troff-ms, "
               "unaligned, wrapped";
    }
    // No value clears the null text, whereas fieldsep without a value keeps its separator.
    if (option == "null") {
        options.nullText = QString::fromStdString(value.value_or(std::string()));
        return std::nullopt;
    }
    if (option == "fieldsep") {
        if (value)
            options.fieldSeparator = QString::fromStdString(*value);
        return std::nullopt;
    }
    if (option == "tuples_only")
        return toggle(options.tuplesOnly, option, value);
    if (option == "expanded" || option == "x") {
        // auto is accepted and leaves the flag alone; it is caught before toggle, which would read
        // it as a Boolean.
        if (value && *value == "auto")
            return std::nullopt;
        return toggle(options.expanded, "expanded", value);
    }
    for (const std::string_view known : optionsWithoutEffect)
        if (option == known)
            return std::nullopt;
    return "\\pset: unknown option: " + option;
}

}  // namespace zeltorav::oracle
