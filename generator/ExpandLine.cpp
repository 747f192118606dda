/*
 * Parses a template line once into segments, each a stretch of literal text with at most one
 * placeholder after it, and then expands them for any number of entries. While parsing, it follows
 * the SQL quoting and comments so that each placeholder remembers the kind of quotes around it.
 * Expansion uses that to double quote characters in the inserted value, while the template's own
 * text is copied unchanged.
 */
#include "ExpandLine.h"

#include <array>
#include <cctype>

namespace zeltorav {

namespace {

struct Placeholder {
    std::string_view text;  // lower case
    int field;
};
// The numbers must follow the order of LineTemplate::Field, because the constructor casts them to
// it. No text is a prefix of another, so the order of the search does not matter.
constexpr std::array<Placeholder, 3> placeholders{{{"<nameext>", 0}, {"<name>", 1}, {"<ext>", 2}}};

// Only the text is lowered, so lowerWord must already be lower case. The subtraction needs at to
// be no greater than the text's size.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    if (text.size() - at < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != lowerWord[i])
            return false;
    }
    return true;
}

// Requires at to lie inside the line; the constructor looks two characters ahead only after
// startsQQuote has checked that they exist.
const Placeholder* placeholderAt(std::string_view line, std::size_t at)
{
    if (line[at] != '<')
        return nullptr;
    for (const auto& placeholder : placeholders) {
        if (startsWithIgnoringCase(line, at, placeholder.text))
            return &placeholder;
    }
    return nullptr;
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Where a q of an Oracle q-quote literal may stand: at a token start, or right after the N of nq'...'.
bool startsQQuote(std::string_view line, std::size_t at)
{
    if ((line[at] != 'q' && line[at] != 'Q') || at + 2 >= line.size() || line[at + 1] != '\'')
        return false;
    if (at == 0 || !isIdentifierChar(line[at - 1]))
        return true;
    const char before = line[at - 1];
    // In nq'[x]' the n starts the token, so the q counts; in unq'[x]' the n belongs to a longer
    // identifier, so it does not.
    return (before == 'n' || before == 'N') && (at == 1 || !isIdentifierChar(line[at - 2]));
}

// Brackets close with their partner, while another delimiter closes itself, as in q'!it's!'.
char closingDelimiter(char opening)
{
    switch (opening) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return opening;
    }
}

// Inside single quotes O'Brien becomes O''Brien; a double quote in the same value stays single.
void appendQuoted(std::string& out, std::string_view text, char quote)
{
    for (const char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
}

}  // namespace

LineTemplate::LineTemplate(std::string_view line)
{
    enum class Context { Code, SingleQuotes, DoubleQuotes, QQuote, LineComment, BlockComment };
    Context context = Context::Code;
    char qQuoteEnd = 0;
    Segment current;

    std::size_t i = 0;
    while (i < line.size()) {
        // Tested before the context, so placeholders are recognised in strings and comments too.
        // The context carries on behind the placeholder, as the quotes around it are still open.
        if (const Placeholder* placeholder = placeholderAt(line, i)) {
            current.hasPlaceholder = true;
            current.field = static_cast<Field>(placeholder->field);
            // A q-quote takes the value unchanged, since a doubled quote there would be two
            // characters of the literal.
            current.quoting = context == Context::SingleQuotes   ? Quoting::SingleQuotes
                              : context == Context::DoubleQuotes ? Quoting::DoubleQuotes
                                                                 : Quoting::None;
            segments_.push_back(std::move(current));
            current = Segment{};
            i += placeholder->text.size();
            continue;
        }
        const char c = line[i];
        // The zero at the line's end makes the two-character tests fail without reading past it.
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        std::size_t consumed = 1;
        switch (context) {
        case Context::Code:
            if (c == '\'') {
                context = Context::SingleQuotes;
            } else if (c == '"') {
                context = Context::DoubleQuotes;
            } else if (c == '-' && next == '-') {
                context = Context::LineComment;
                consumed = 2;
            } else if (c == '/' && next == '*') {
                context = Context::BlockComment;
                consumed = 2;
            } else if (startsQQuote(line, i) && !placeholderAt(line, i + 2)) {
                // A placeholder right after q' is taken as a placeholder, not as the delimiter.
                context = Context::QQuote;
                // The prefix is consumed with its quote and delimiter, so that quote does not open
                // an ordinary string. For q'[it's]' the end becomes ']', and the apostrophe before
                // the s changes nothing.
                qQuoteEnd = closingDelimiter(line[i + 2]);
                consumed = 3;
            }
            break;
        case Context::SingleQuotes:
            if (c == '\'') {
                // Both quotes of a doubled pair are consumed together, so 'a''b' stays one string.
                if (next == '\'')
                    consumed = 2;
                else
                    context = Context::Code;
            }
            break;
        case Context::DoubleQuotes:
            if (c == '"') {
                if (next == '"')
                    consumed = 2;
                else
                    context = Context::Code;
            }
            break;
        case Context::QQuote:
            if (c == qQuoteEnd && next == '\'') {
                context = Context::Code;
                consumed = 2;
            }
            break;
        // Nothing ends this context before the line does, so an apostrophe in the comment opens no
        // string.
        case Context::LineComment:
            break;
        case Context::BlockComment:
            if (c == '*' && next == '/') {
                context = Context::Code;
                consumed = 2;
            }
            break;
        }
        current.literal.append(line.substr(i, consumed));
        i += consumed;
    }
    // Keeps the text after the last placeholder: '<name>' in single quotes gives two segments, the
    // second holding just the closing quote. An empty line still gets one empty segment.
    if (!current.literal.empty() || segments_.empty())
        segments_.push_back(std::move(current));
}

void LineTemplate::expandInto(const NameParts& parts, std::string& out) const
{
    for (const auto& segment : segments_) {
        out += segment.literal;
        if (!segment.hasPlaceholder)
            continue;
        const std::string& value = segment.field == Field::FullName   ? parts.fullName
                                   : segment.field == Field::BaseName ? parts.baseName
                                                                      : parts.extension;
        switch (segment.quoting) {
        case Quoting::None: out += value; break;
        case Quoting::SingleQuotes: appendQuoted(out, value, '\''); break;
        case Quoting::DoubleQuotes: appendQuoted(out, value, '"'); break;
        }
    }
}

// Parses the line on each call; for many entries, keep a LineTemplate and call its expandInto.
std::string expandLine(std::string_view line, const NameParts& parts)
{
    std::string out;
    LineTemplate(line).expandInto(parts, out);
    return out;
}

}  // namespace zeltorav
