#include "generator/BlockTemplate.h"

#include "common/AsciiCase.h"
#include "common/QQuoteDelimiter.h"

#include <array>

namespace zeltorav {

namespace {

// A literal piece is cut at this length, so that expanding one never outgrows a spill limit by much.
constexpr std::size_t longestLiteralPiece = 1 << 16;

struct Placeholder {
    std::string_view text;  // upper case
    int field;              // 1 full name, 2 base name, 3 extension
};
constexpr std::array<Placeholder, 3> placeholders{{{"<NAMEEXT>", 1}, {"<NAME>", 2}, {"<EXT>", 3}}};

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view upperWord)
{
    if (text.size() - at < upperWord.size())
        return false;
    for (std::size_t i = 0; i < upperWord.size(); ++i) {
        if (upperCaseAscii(text[at + i]) != upperWord[i])
            return false;
    }
    return true;
}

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

// Where a q of an Oracle q-quote literal may stand: at a word start, or right after the N of nq'...'.
bool startsQQuote(std::string_view line, std::size_t at)
{
    if ((line[at] != 'q' && line[at] != 'Q') || at + 2 >= line.size() || line[at + 1] != '\''
        || !canDelimitQQuote(line[at + 2]))
        return false;
    if (at == 0 || !continuesOracleWord(line[at - 1]))
        return true;
    const char before = line[at - 1];
    return (before == 'n' || before == 'N') && (at == 1 || !continuesOracleWord(line[at - 2]));
}

void appendQuoted(std::string& out, std::string_view text, char quote)
{
    for (auto at = text.find(quote); at != std::string_view::npos; at = text.find(quote)) {
        out.append(text.substr(0, at + 1));
        out += quote;
        text.remove_prefix(at + 1);
    }
    out.append(text);
}

}  // namespace

BlockTemplate::BlockTemplate(const TemplateBlock& lines)
{
    for (const auto& line : lines)
        appendLine(line, "\r\n");
}

void BlockTemplate::appendLine(std::string_view line, std::string_view terminator)
{
    enum class Context { Code, SingleQuotes, DoubleQuotes, QQuote, LineComment, BlockComment };
    Context context = Context::Code;
    char qQuoteEnd = 0;

    std::size_t i = 0;
    while (i < line.size()) {
        if (const Placeholder* placeholder = placeholderAt(line, i)) {
            appendPlaceholder(static_cast<Field>(placeholder->field),
                              context == Context::SingleQuotes   ? Quoting::SingleQuotes
                              : context == Context::DoubleQuotes ? Quoting::DoubleQuotes
                                                                 : Quoting::None);
            i += placeholder->text.size();
            continue;
        }
        const char c = line[i];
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
                qQuoteEnd = qQuoteClosingDelimiter(line[i + 2]);
                consumed = 3;
            }
            break;
        case Context::SingleQuotes:
            if (c == '\'') {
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
        case Context::LineComment: break;
        case Context::BlockComment:
            if (c == '*' && next == '/') {
                context = Context::Code;
                consumed = 2;
            }
            break;
        }
        appendLiteral(line.substr(i, consumed));
        i += consumed;
    }
    appendLiteral(terminator);
}

void BlockTemplate::appendLiteral(std::string_view text)
{
    literals_.append(text);
    if (literals_.size() - literalsInPieces_ >= longestLiteralPiece)
        appendPlaceholder(Field::None, Quoting::None);
}

void BlockTemplate::appendPlaceholder(Field field, Quoting quoting)
{
    pieces_.push_back({static_cast<std::uint32_t>(literals_.size() - literalsInPieces_), field, quoting});
    literalsInPieces_ = literals_.size();
}

void BlockTemplate::expandInto(const NameParts& parts, std::string& out, std::size_t spillAt,
                               const std::function<void()>& spill) const
{
    std::size_t literalStart = 0;
    for (const auto& piece : pieces_) {
        out.append(literals_, literalStart, piece.literalLength);
        literalStart += piece.literalLength;
        if (piece.field != Field::None) {
            const std::string_view value = piece.field == Field::FullName   ? parts.fullName
                                           : piece.field == Field::BaseName ? parts.baseName
                                                                            : parts.extension;
            switch (piece.quoting) {
            case Quoting::None: out.append(value); break;
            case Quoting::SingleQuotes: appendQuoted(out, value, '\''); break;
            case Quoting::DoubleQuotes: appendQuoted(out, value, '"'); break;
            }
        }
        if (out.size() >= spillAt)
            spill();
    }
    out.append(literals_, literalStart);
    if (out.size() >= spillAt)
        spill();
}

}  // namespace zeltorav
