#include "oracle/language/PlaceholderContext.h"

#include "common/QQuoteDelimiter.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/ShellCommand.h"
#include "oracle/language/SqlText.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace zeltorav::oracle {
namespace {

using Kind = PlaceholderContext::Kind;

bool isWordCharacter(char c, Dialect dialect)
{
    const auto byte = static_cast<unsigned char>(c);
    return continuesOracleWord(c) && (dialect == Dialect::SqlPlus || byte != '#');
}

bool isTagStart(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' || byte >= 0x80;
}

bool isTagCharacter(char c)
{
    return isTagStart(c) || (c >= '0' && c <= '9');
}

// The lines that the runner takes for client commands, from 0, with the commands' kinds.
std::map<std::size_t, ScriptCommand::ClientKind> clientCommandLines(std::string_view text,
                                                                    const std::vector<std::size_t>& lineEnds,
                                                                    SqlReading reading, bool& endsInStatement)
{
    ScriptSplitter splitter(dialectOf(reading));
    splitter.setBackslashStrings(backslashStringsOf(reading));
    std::map<std::size_t, ScriptCommand::ClientKind> clientLines;
    std::vector<ScriptCommand> commands;
    const auto note = [&] {
        for (const ScriptCommand& command : commands) {
            if (command.kind == ScriptCommand::Kind::Client)
                clientLines[std::size_t(command.firstLine - 1)] = command.client;
        }
    };
    std::size_t lineStart = 0;
    for (const std::size_t lineEnd : lineEnds) {
        splitter.addLine(text.substr(lineStart, lineEnd - lineStart), commands);
        lineStart = lineEnd + 1;
        note();
        commands.clear();
    }
    splitter.finish(commands);
    endsInStatement = !commands.empty();
    return clientLines;
}

// Walks the block as one reading reads it and notes what stands around each placeholder mark.
class BlockScanner {
public:
    BlockScanner(std::string_view text, SqlReading reading)
        : text_(text), reading_(reading), dialect_(dialectOf(reading))
    {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == placeholderMark)
                marks_.push_back(static_cast<std::uint32_t>(i));
        }
        contexts_.resize(marks_.size());
        unsafe_.resize(marks_.size());
    }

    // Scans up to end (the end of a line); false once the block can no longer be read one way.
    // client: the kind of the client command the line holds, if it holds one.
    void scanTo(std::size_t end, std::optional<ScriptCommand::ClientKind> client);
    bool inCode() const { return state_ == State::Code && tags_.empty(); }
    // What each mark was noted with, in order; a mark never noted stays Unsafe.
    std::vector<PlaceholderContext> takeContexts() { return std::move(contexts_); }

private:
    enum class State { Code, LineComment, BlockComment, Quoted, QQuote };

    char at(std::size_t i) const { return i < end_ ? text_[i] : '\n'; }
    bool isMark(std::size_t i) const { return i < end_ && text_[i] == placeholderMark; }
    void note(PlaceholderContext context);
    void markUnsafe(std::size_t i);
    bool closesDollarQuote();
    void scanCode();
    void scanWord();
    void openQuoted(Kind kind, char closing, std::size_t width);
    void scanQuoted();
    void scanBlockComment();

    std::string_view text_;
    SqlReading reading_;
    Dialect dialect_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t lineStart_ = 0;
    std::optional<ScriptCommand::ClientKind> client_;
    State state_ = State::Code;
    Kind quoted_ = Kind::SingleQuotes;
    char closing_ = 0;
    int commentDepth_ = 0;
    std::vector<std::string> tags_;  // the open $tag$ bodies, outermost first
    std::size_t ordinalOf(std::size_t position) const
    {
        return std::size_t(std::lower_bound(marks_.begin(), marks_.end(), position) - marks_.begin());
    }

    std::vector<std::uint32_t> marks_;  // where the marks stand
    std::vector<PlaceholderContext> contexts_;
    std::vector<bool> unsafe_;
};

void BlockScanner::note(PlaceholderContext context)
{
    context.inDollarQuote = !tags_.empty();
    // Beside a '$' the name could complete a tag.
    if (dialect_ == Dialect::Psql && ((pos_ > 0 && text_[pos_ - 1] == '$') || at(pos_ + 1) == '$'))
        context.kind = Kind::Unsafe;
    // The runner reads a client command's line itself. What a name may hold there cannot change how SQL
    // would read the line either: it opens no quote and no comment that goes past the line.
    if (client_) {
        context = PlaceholderContext{Kind::ClientCommand};
        using Client = ScriptCommand::ClientKind;
        context.firstWordCounts = *client_ != Client::Remark && *client_ != Client::Prompt && *client_ != Client::Echo
                                  && !isShellCommand(*client_);
        std::size_t after = pos_ + 1;
        while (after < end_ && sqltext::isBlank(text_[after]))
            ++after;
        context.endsLine = after >= end_;
    }
    const std::size_t ordinal = ordinalOf(pos_);
    contexts_[ordinal] = unsafe_[ordinal] ? PlaceholderContext{} : context;
}

// A mark that a construct's opening or closing characters run into, whatever else it is taken for.
void BlockScanner::markUnsafe(std::size_t i)
{
    if (!isMark(i))
        return;
    const std::size_t ordinal = ordinalOf(i);
    unsafe_[ordinal] = true;
    contexts_[ordinal] = PlaceholderContext{};
}

bool BlockScanner::closesDollarQuote()
{
    // The outermost body ends first: its reader knows nothing of what the body holds.
    for (std::size_t k = 0; k < tags_.size(); ++k) {
        if (text_.substr(pos_, end_ - pos_).starts_with(tags_[k])) {
            pos_ += tags_[k].size();
            tags_.resize(k);
            state_ = State::Code;
            commentDepth_ = 0;
            return true;
        }
    }
    return false;
}

void BlockScanner::scanTo(std::size_t end, std::optional<ScriptCommand::ClientKind> client)
{
    end_ = end;
    lineStart_ = pos_;
    client_ = client;
    while (pos_ < end_) {
        if (!tags_.empty() && closesDollarQuote())
            continue;
        switch (state_) {
        case State::Code: scanCode(); break;
        case State::LineComment:
            if (isMark(pos_))
                note({Kind::LineComment});
            ++pos_;
            break;
        case State::BlockComment: scanBlockComment(); break;
        case State::Quoted: scanQuoted(); break;
        case State::QQuote:
            if (isMark(pos_)) {
                PlaceholderContext context{Kind::QQuote};
                context.closing = closing_;
                note(context);
                ++pos_;
            } else if (text_[pos_] == closing_ && at(pos_ + 1) == '\'') {
                pos_ += 2;
                state_ = State::Code;
            } else {
                if (text_[pos_] == closing_)
                    markUnsafe(pos_ + 1);
                ++pos_;
            }
            break;
        }
    }
    // The line end itself.
    if (state_ == State::LineComment)
        state_ = State::Code;
    pos_ = end_ + 1;
}

void BlockScanner::scanCode()
{
    const char c = text_[pos_];
    const char next = at(pos_ + 1);
    if (sqltext::isBlank(c)) {
        ++pos_;
    } else if (c == '-' && next == '-') {
        state_ = State::LineComment;
        pos_ += 2;
    } else if (c == '/' && next == '*') {
        state_ = State::BlockComment;
        commentDepth_ = 1;
        pos_ += 2;
    } else if (c == '\'') {
        openQuoted(backslashStringsOf(reading_) ? Kind::BackslashQuotes : Kind::SingleQuotes, '\'', 1);
    } else if (c == '"') {
        openQuoted(Kind::DoubleQuotes, '"', 1);
    } else if (dialect_ == Dialect::Sqlite && c == '[') {
        openQuoted(Kind::Brackets, ']', 1);
    } else if (dialect_ == Dialect::Sqlite && c == '`') {
        openQuoted(Kind::Backticks, '`', 1);
    } else if (dialect_ == Dialect::Psql && c == '$') {
        std::size_t tagEnd = pos_ + 1;
        if (isTagStart(at(tagEnd))) {
            while (isTagCharacter(at(tagEnd)))
                ++tagEnd;
        }
        if (at(tagEnd) == '$') {
            tags_.emplace_back(text_.substr(pos_, tagEnd + 1 - pos_));
            pos_ = tagEnd + 1;
        } else {
            ++pos_;
        }
    } else if (c == placeholderMark || isWordCharacter(c, dialect_)) {
        scanWord();
    } else {
        ++pos_;
    }
}

// A word, the placeholders in it among its characters, and the literal it may be the prefix of.
void BlockScanner::scanWord()
{
    const std::size_t begin = pos_;
    const bool firstOnLine = sqltext::trim(text_.substr(lineStart_, begin - lineStart_)).empty();
    bool holdsMark = false;
    while (pos_ < end_ && (isMark(pos_) || isWordCharacter(text_[pos_], dialect_))) {
        if (isMark(pos_)) {
            holdsMark = true;
            PlaceholderContext context{Kind::Code};
            const char after = at(pos_ + 1);
            context.quoteFollows = after == '\'' || after == '"' || after == '`' || after == '&';
            // SQL*Plus takes a line's first word for a command of its own when it names one.
            if (dialect_ == Dialect::SqlPlus && firstOnLine && pos_ == begin)
                context.kind = Kind::Unsafe;
            note(context);
        }
        ++pos_;
    }
    if (holdsMark)
        return;
    const std::string_view word = text_.substr(begin, pos_ - begin);
    const char next = at(pos_);
    if (dialect_ == Dialect::SqlPlus && next == '\''
        && (sqltext::equalsWord(word, "Q") || sqltext::equalsWord(word, "NQ"))) {
        const char opening = at(pos_ + 1);
        markUnsafe(pos_ + 1);
        if (canDelimitQQuote(opening)) {
            state_ = State::QQuote;
            closing_ = qQuoteClosingDelimiter(opening);
            pos_ += 2;
        }
        return;
    }
    if (dialect_ == Dialect::Psql) {
        if (next == '\'' && sqltext::equalsWord(word, "E"))
            openQuoted(Kind::BackslashQuotes, '\'', 1);
        else if (next == '&' && (at(pos_ + 1) == '\'' || at(pos_ + 1) == '"') && sqltext::equalsWord(word, "U"))
            openQuoted(Kind::UnicodeQuotes, at(pos_ + 1), 2);
    }
}

void BlockScanner::openQuoted(Kind kind, char closing, std::size_t width)
{
    state_ = State::Quoted;
    quoted_ = kind;
    closing_ = closing;
    pos_ += width;
}

void BlockScanner::scanQuoted()
{
    const char c = text_[pos_];
    if (c == placeholderMark) {
        PlaceholderContext context{quoted_};
        context.closing = closing_;
        note(context);
        ++pos_;
        return;
    }
    const bool backslashes = quoted_ == Kind::BackslashQuotes;
    if (c == '\\' && backslashes) {
        markUnsafe(pos_ + 1);
        pos_ += 2;
        return;
    }
    if (c != closing_) {
        ++pos_;
        return;
    }
    // A doubled quote stands for itself; SQLite's [brackets] have no such escape.
    if (quoted_ != Kind::Brackets && at(pos_ + 1) == closing_) {
        pos_ += 2;
        return;
    }
    ++pos_;
    state_ = State::Code;
}

void BlockScanner::scanBlockComment()
{
    const char c = text_[pos_];
    const char next = at(pos_ + 1);
    if (c == placeholderMark) {
        PlaceholderContext context{Kind::BlockComment};
        context.nestedComments = dialect_ == Dialect::Psql;
        note(context);
        ++pos_;
    } else if (c == '*' && next == '/') {
        pos_ += 2;
        if (--commentDepth_ == 0)
            state_ = State::Code;
    } else if (dialect_ == Dialect::Psql && c == '/' && next == '*') {
        pos_ += 2;
        ++commentDepth_;
    } else {
        ++pos_;
    }
}

}  // namespace

std::vector<PlaceholderContext> placeholderContexts(std::string_view text, SqlReading reading)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1))
        lineEnds.push_back(end);
    bool endsInStatement = false;
    const auto clientLines = clientCommandLines(text, lineEnds, reading, endsInStatement);
    BlockScanner scanner(text, reading);
    // A client command's line that SQL would read as opening something leaves two readings of what follows.
    bool oneReading = true;
    for (std::size_t i = 0; i < lineEnds.size(); ++i) {
        const auto found = clientLines.find(i);
        const bool client = found != clientLines.end();
        oneReading = oneReading && (!client || scanner.inCode());
        scanner.scanTo(lineEnds[i], client ? std::optional(found->second) : std::nullopt);
        oneReading = oneReading && (!client || scanner.inCode());
    }
    // Repeated for every entry, the block must leave the script as it found it; client commands are taken
    // for such only at a statement's start.
    oneReading = oneReading && scanner.inCode() && (!endsInStatement || clientLines.empty());

    std::vector<PlaceholderContext> contexts = scanner.takeContexts();
    if (!oneReading)
        std::fill(contexts.begin(), contexts.end(), PlaceholderContext{});
    return contexts;
}

}  // namespace zeltorav::oracle
