#include "oracle/language/NameEscaping.h"

#include "common/AsciiCase.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/Substitution.h"
#include "oracle/language/WordCharacters.h"

#include <algorithm>

namespace zeltorav::oracle {
namespace {

using Kind = PlaceholderContext::Kind;

bool isPlainWordByte(unsigned char byte)
{
    return continuesTag(static_cast<char>(byte));
}

// Words that turn the quote after them into a literal: q'[...]', nq'...', n'...', E'...', U&'...', X'...',
// B'...'.
bool isLiteralPrefix(std::string_view word)
{
    return sqltext::equalsOneOf(word, {"Q", "NQ", "N", "E", "U", "X", "B"});
}

}  // namespace

// At a line's start: '$' is the host command's shortcut; a command word SQL*Plus takes by its leading letters,
// and where they are the whole name the word may go on in the text after it.
bool NameEscaping::startsSqlPlusCommand(std::string_view name) const
{
    if (name.starts_with('$'))
        return true;
    std::size_t letters = 0;
    while (letters < name.size() && isAsciiLetter(name[letters]))
        ++letters;
    if (letters < name.size())
        return false;
    return lettersJoin_ || abbreviatesSqlPlusCommand(name);
}

NameEscaping::NameEscaping(const std::vector<PlaceholderContext>& contexts, const SubstitutionScope& scope)
{
    const std::string_view substitutionPrefixes = scope.prefixes;
    // A byte is doubled when every reading doubles it, kept when every one keeps it, refused otherwise.
    std::array<bool, 256> doubled{};
    std::array<bool, 256> kept{};
    doubled.fill(true);
    kept.fill(true);
    for (const PlaceholderContext& context : contexts)
        require(context, doubled, kept);
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (bytes_[byte] == Byte::Refuse)
            continue;
        bytes_[byte] = kept[byte] ? Byte::Keep : doubled[byte] ? Byte::Double : Byte::Refuse;
    }
    const bool substitutes =
        std::any_of(contexts.begin(), contexts.end(), [](const PlaceholderContext& c) { return c.substitutes; });
    if (!substitutes)
        return;
    const bool cuttable =
        !contexts.empty()
        && std::all_of(contexts.begin(), contexts.end(), [](const PlaceholderContext& c) { return c.concatenable; });
    onlyDefined_ = std::none_of(contexts.begin(), contexts.end(),
                                [](const PlaceholderContext& c) { return c.substitutes && !c.onlyDefined; });
    if (onlyDefined_)
        scope_ = scope;
    for (const char prefix : substitutionPrefixes) {
        Byte& rule = bytes_[static_cast<unsigned char>(prefix)];
        if (rule != Byte::Keep)
            continue;
        if (cuttable)
            rule = Byte::CutLiteral;
        else
            prefixes_.push_back(prefix);
    }
}

void NameEscaping::require(const PlaceholderContext& context, std::array<bool, 256>& doubled,
                           std::array<bool, 256>& kept)
{
    std::array<Byte, 256> byContext{};
    const auto set = [&](char c, Byte what) { byContext[static_cast<unsigned char>(c)] = what; };
    switch (context.kind) {
    case Kind::Unsafe: unsafe_ = true; break;
    case Kind::Code:
        // Another client's command line is SQL here only of a statement that fails: plain text keeps it so.
        if (context.foreignClient) {
            keepPlainTextOnly(byContext, true);
            noPrefixWord_ = noPrefixWord_ || context.quoteFollows;
            // ".<ext>" of a name without an extension is a "." line, which ends SQL*Plus's statement.
            notBlank_ = true;
            break;
        }
        for (std::size_t byte = 0; byte < 256; ++byte)
            byContext[byte] = isPlainWordByte(static_cast<unsigned char>(byte)) ? Byte::Keep : Byte::Refuse;
        singleWord_ = true;
        noPrefixWord_ = noPrefixWord_ || context.quoteFollows;
        noLeadingDigit_ = noLeadingDigit_ || context.startsWord;
        numbersWhole_ = numbersWhole_ && (!context.startsWord || context.wholeWord);
        noCommandWord_ = noCommandWord_ || context.startsLine;
        lettersJoin_ = lettersJoin_ || (context.startsLine && context.lettersFollow);
        break;
    case Kind::LineComment: break;
    case Kind::BlockComment:
        noCommentEnds_ = true;
        noCommentStarts_ = noCommentStarts_ || context.nestedComments;
        break;
    case Kind::SingleQuotes:
    case Kind::DoubleQuotes:
    case Kind::Backticks: set(context.closing, Byte::Double); break;
    case Kind::BackslashQuotes:
        set(context.closing, Byte::Double);
        set('\\', Byte::Double);
        break;
    case Kind::UnicodeQuotes:
        // A UESCAPE clause after the literal may make any sign the escape character.
        keepPlainTextOnly(byContext, true);
        set(context.closing, Byte::Double);
        break;
    case Kind::Brackets:
    case Kind::QQuote: set(context.closing, Byte::Refuse); break;
    case Kind::CopyText: set('\\', Byte::Double); break;
    case Kind::CopyCsvQuoted: set('"', Byte::Double); break;
    case Kind::CopyCsvUnquoted:
        set('"', Byte::Refuse);
        set(',', Byte::Refuse);
        break;
    case Kind::ClientCommand:
        keepPlainTextOnly(byContext, !context.firstWordCounts);
        noTrailingDash_ = noTrailingDash_ || context.endsLine;
        noBlankRuns_ = noBlankRuns_ || context.blanksJoin;
        // psql's and the shell's lines are SQL to the other readings, where an empty part may leave the line
        // as another that SQL*Plus reads differently (a "." line).
        notBlank_ = notBlank_ || context.blanksJoin;
        break;
    }
    if (context.inDollarQuote)
        set('$', Byte::Refuse);
    if (context.endMarkFrom >= 0) {
        std::string endMark(std::string_view("\\.").substr(std::size_t(context.endMarkFrom), context.endMarkLength));
        if (std::find(endMarks_.begin(), endMarks_.end(), endMark) == endMarks_.end())
            endMarks_.push_back(std::move(endMark));
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (byContext[byte] == Byte::Refuse)
            bytes_[byte] = Byte::Refuse;
        doubled[byte] = doubled[byte] && byContext[byte] == Byte::Double;
        kept[byte] = kept[byte] && byContext[byte] == Byte::Keep;
    }
}

// Text that no reading takes for anything but text: letters, digits, '_', bytes beyond ASCII, '.', '-', and
// blanks where they are wanted.
void NameEscaping::keepPlainTextOnly(std::array<Byte, 256>& bytes, bool blanks)
{
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        const bool plain = isPlainWordByte(b) || (b == ' ' && blanks) || b == '.' || b == '-';
        bytes[byte] = plain ? Byte::Keep : Byte::Refuse;
    }
}

bool NameEscaping::accepts(std::string_view name) const
{
    if (unsafe_)
        return false;
    for (const char c : name) {
        if (bytes_[static_cast<unsigned char>(c)] == Byte::Refuse)
            return false;
    }
    if (singleWord_ && name.empty())
        return false;
    // The runner drops a byte order mark that starts a script: a name in code there must not begin with one.
    if (singleWord_ && name.starts_with("\xEF\xBB\xBF"))
        return false;
    if (noPrefixWord_ && isLiteralPrefix(name))
        return false;
    if (noLeadingDigit_ && !name.empty() && isAsciiDigit(name.front())
        && !(numbersWhole_ && std::all_of(name.begin(), name.end(), isAsciiDigit)))
        return false;
    if (noCommandWord_ && startsSqlPlusCommand(name))
        return false;
    if (noCommentEnds_) {
        const auto edge = [](char c) { return c == '*' || c == '/'; };
        if (!name.empty() && (edge(name.front()) || edge(name.back())))
            return false;
        if (name.find("*/") != std::string_view::npos)
            return false;
    }
    if (noCommentStarts_ && name.find("/*") != std::string_view::npos)
        return false;
    if (startsVariable(name))
        return false;
    if (notBlank_ && sqltext::trimRight(name).empty())
        return false;
    if (noBlankRuns_ && (name.starts_with(' ') || name.ends_with(' ') || name.find("  ") != std::string_view::npos))
        return false;
    // Written, a name of more than two bytes is longer than "\\.".
    if (!endMarks_.empty() && name.size() <= 2) {
        std::string out;
        appendWritten(name, out);
        if (std::find(endMarks_.begin(), endMarks_.end(), out) != endMarks_.end())
            return false;
    }
    // At a line's end, trailing blanks are read as nothing: a dash before them, or before the name, would continue it.
    const std::string_view kept = sqltext::trimRight(name);
    return !(noTrailingDash_ && (kept.empty() || kept.back() == '-'));
}

// What follows a prefix in the name must start no variable's name; after the name's end, the block goes on.
bool NameEscaping::startsVariable(std::string_view name) const
{
    const auto isPrefix = [&](char c) { return prefixes_.find(c) != std::string::npos; };
    for (std::size_t i = 0; i < name.size() && !prefixes_.empty(); ++i) {
        if (!isPrefix(name[i]))
            continue;
        if (!onlyDefined_) {
            if (i + 1 == name.size() || continuesVariableName(name[i + 1]) || isPrefix(name[i + 1]))
                return true;
            continue;
        }
        std::size_t begin = i + 1;
        if (begin < name.size() && name[begin] == name[i])
            ++begin;
        std::size_t end = begin;
        while (end < name.size() && continuesVariableName(name[end]))
            ++end;
        if (end == name.size()
            || (end > begin && scope_.mayBeDefined(sqltext::upperCase(name.substr(begin, end - begin)))))
            return true;
    }
    return false;
}

bool NameEscaping::appendEscaped(std::string_view name, std::string& out) const
{
    if (!accepts(name))
        return false;
    appendWritten(name, out);
    return true;
}

void NameEscaping::appendWritten(std::string_view name, std::string& out) const
{
    for (const char c : name) {
        out.push_back(c);
        switch (bytes_[static_cast<unsigned char>(c)]) {
        case Byte::Double: out.push_back(c); break;
        // No variable's name can follow the prefix: a quote does, the literal going on after it.
        case Byte::CutLiteral: out.append("'||'"); break;
        case Byte::Keep:
        case Byte::Refuse: break;
        }
    }
}

}  // namespace zeltorav::oracle
