#include "oracle/language/PlaceholderContext.h"

#include "common/QQuoteDelimiter.h"
#include "oracle/language/ClientCommand.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/Substitution.h"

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

struct ClientLine {
    ScriptCommand::ClientKind kind;
    bool continued;        // a line after the first of a command continued by " -"
    std::string argument;  // the command's, with the placeholders' marks in it
};

// The lines that the runner takes for client commands, from 0, with the commands' kinds; every line of a
// command continued by " -".
std::map<std::size_t, ClientLine> clientCommandLines(std::string_view text, const std::vector<std::size_t>& lineEnds,
                                                     SqlReading reading, bool& endsInStatement)
{
    ScriptSplitter splitter(dialectOf(reading));
    splitter.setBackslashStrings(backslashStringsOf(reading));
    std::map<std::size_t, ClientLine> clientLines;
    std::vector<ScriptCommand> commands;
    const auto note = [&] {
        for (const ScriptCommand& command : commands) {
            if (command.kind != ScriptCommand::Kind::Client)
                continue;
            const auto lines = std::size_t(std::count(command.echoText.begin(), command.echoText.end(), '\n')) + 1;
            for (std::size_t k = 0; k < lines; ++k)
                clientLines[std::size_t(command.firstLine - 1) + k] = {command.client, k > 0, command.sendText};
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
    BlockScanner(std::string_view text, SqlReading reading, std::string_view substitutionPrefixes)
        : text_(text), reading_(reading), dialect_(dialectOf(reading)), prefixes_(substitutionPrefixes)
    {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == placeholderMark)
                marks_.push_back(static_cast<std::uint32_t>(i));
        }
        contexts_.resize(marks_.size());
        unsafe_.resize(marks_.size());
    }

    // Scans up to end (the end of a line); false once the block can no longer be read one way.
    // client: the client command the line is part of, if it is.
    void scanTo(std::size_t end, const ClientLine* client);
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
    void openQuoted(Kind kind, char closing, std::size_t width, bool bare = false);
    void closeQuoted();
    void scanQuoted();
    void scanBlockComment();
    bool continuesVariable() const;
    bool keptByClientCommand() const;

    std::string_view text_;
    SqlReading reading_;
    Dialect dialect_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t lineStart_ = 0;
    std::string_view prefixes_;  // the characters that start a variable
    const ClientLine* client_ = nullptr;
    // The open '...' stands alone after a ( or a , ; the marks in it, by ordinal.
    bool quotedAlone_ = false;
    std::vector<std::size_t> marksInQuoted_;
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
        const Client kind = client_->kind;
        context.firstWordCounts = kind == Client::Start || kind == Client::StartRelative || kind == Client::Exit
                                  || kind == Client::Set;
        std::size_t after = pos_ + 1;
        while (after < end_ && sqltext::isBlank(text_[after]))
            ++after;
        context.endsLine = after >= end_;
        if (keptByClientCommand())
            context.kind = Kind::Unsafe;
    }
    if (!prefixes_.empty()) {
        context.substitutes = true;
        if (continuesVariable())
            context.kind = Kind::Unsafe;
    }
    const std::size_t ordinal = ordinalOf(pos_);
    contexts_[ordinal] = unsafe_[ordinal] ? PlaceholderContext{} : context;
    if (state_ == State::Quoted && quotedAlone_)
        marksInQuoted_.push_back(ordinal);
}

// Right after a prefix and the letters of a name, the name would go on into the placeholder's text.
bool BlockScanner::continuesVariable() const
{
    std::size_t start = pos_;
    while (start > lineStart_ && continuesVariableName(text_[start - 1]))
        --start;
    return start > lineStart_ && prefixes_.find(text_[start - 1]) != std::string_view::npos;
}

// The text of DEFINE, ACCEPT, SET DEFINE and the like, and the parameters of @ and START, is kept for the
// lines after it; a name in SET's first word could make it SET DEFINE.
bool BlockScanner::keptByClientCommand() const
{
    using Client = ScriptCommand::ClientKind;
    const Client kind = client_->kind;
    if (keepsItsText(kind))
        return true;
    if (kind != Client::Set && kind != Client::Start && kind != Client::StartRelative)
        return false;
    if (client_->continued)
        return true;
    // The argument's text up to the placeholder: after @, @@ or the command word.
    std::string_view before = sqltext::trimLeft(text_.substr(lineStart_, pos_ - lineStart_));
    if (before.starts_with('@')) {
        before.remove_prefix(before.starts_with("@@") ? 2 : 1);
    } else {
        while (!before.empty() && !sqltext::isBlank(before.front()))
            before.remove_prefix(1);
    }
    before = sqltext::trimLeft(before);
    const bool inFirstWord = std::none_of(before.begin(), before.end(), [](char c) { return sqltext::isBlank(c); });
    if (kind == Client::Set)
        return inFirstWord || setsDefine(client_->argument);
    return !inFirstWord;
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

void BlockScanner::scanTo(std::size_t end, const ClientLine* client)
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
        openQuoted(backslashStringsOf(reading_) ? Kind::BackslashQuotes : Kind::SingleQuotes, '\'', 1, true);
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
            context.startsWord = pos_ == begin;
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

void BlockScanner::openQuoted(Kind kind, char closing, std::size_t width, bool bare)
{
    // After a word or a mark the quote could be a prefixed literal's: N'...', X'...'.
    std::size_t before = pos_;
    while (before > 0 && sqltext::isBlank(text_[before - 1]))
        --before;
    const bool afterSeparator = before > 0 && (text_[before - 1] == '(' || text_[before - 1] == ',');
    const bool prefixed = pos_ > 0
                          && (isWordCharacter(text_[pos_ - 1], dialect_) || text_[pos_ - 1] == placeholderMark);
    quotedAlone_ = bare && afterSeparator && !prefixed;
    marksInQuoted_.clear();
    state_ = State::Quoted;
    quoted_ = kind;
    closing_ = closing;
    pos_ += width;
}

// A literal followed by , or ) that stood alone after ( or , is a whole value: it may be cut in two
// concatenated pieces.
void BlockScanner::closeQuoted()
{
    state_ = State::Code;
    if (!quotedAlone_ || marksInQuoted_.empty())
        return;
    std::size_t after = pos_;
    while (after < text_.size() && (sqltext::isBlank(text_[after])))
        ++after;
    if (after < text_.size() && (text_[after] == ',' || text_[after] == ')')) {
        for (const std::size_t ordinal : marksInQuoted_) {
            if (contexts_[ordinal].kind == Kind::SingleQuotes || contexts_[ordinal].kind == Kind::BackslashQuotes)
                contexts_[ordinal].concatenable = true;
        }
    }
    marksInQuoted_.clear();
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
    closeQuoted();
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

std::vector<PlaceholderContext> placeholderContexts(std::string_view text, SqlReading reading,
                                                    std::string_view substitutionPrefixes)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1))
        lineEnds.push_back(end);
    bool endsInStatement = false;
    const auto clientLines = clientCommandLines(text, lineEnds, reading, endsInStatement);
    BlockScanner scanner(text, reading, substitutionPrefixes);
    // A client command's line that SQL would read as opening something leaves two readings of what follows.
    bool oneReading = true;
    for (std::size_t i = 0; i < lineEnds.size(); ++i) {
        const auto found = clientLines.find(i);
        const bool client = found != clientLines.end();
        oneReading = oneReading && (!client || scanner.inCode());
        scanner.scanTo(lineEnds[i], client ? &found->second : nullptr);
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

std::string substitutionPrefixesOf(const std::vector<std::string>& lines, std::string prefixes)
{
    for (const std::string& line : lines) {
        const std::optional<ScriptCommand> command = clientCommandOf(line, Dialect::SqlPlus);
        if (!command || command->client != ScriptCommand::ClientKind::Set)
            continue;
        const std::optional<DefineSetting> setting = defineSettingOf(command->sendText);
        if (setting && prefixes.find(setting->prefix) == std::string::npos)
            prefixes.push_back(setting->prefix);
    }
    return prefixes;
}

}  // namespace zeltorav::oracle
