#include "oracle/language/PlaceholderContext.h"

#include "common/AsciiCase.h"
#include "oracle/language/ClientCommand.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/CopyCommand.h"
#include "oracle/language/LexicalForms.h"
#include "oracle/language/PsqlVariables.h"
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

struct ClientLine {
    ScriptCommand::ClientKind kind;
    bool continued;        // a line after the first of a command continued by " -"
    std::string argument;  // the command's, with the placeholders' marks in it
};

enum class LineRole : unsigned char { Sql, Client, CopyData, CopyEnd };

struct LineReading {
    LineRole role = LineRole::Sql;
    std::optional<CopyDataFormat> format;  // CopyData: nothing where the COPY's options are none it knows

    bool operator==(const LineReading&) const = default;
};

// What the runner is in the middle of between two lines.
enum class Progress : unsigned char { None, Statement, ClientCommand, CopyData };

struct ScriptLines {
    std::vector<LineReading> lines;
    std::map<std::size_t, ClientLine> clients;  // by line, from 0: every line of a command continued by " -"
    std::vector<Progress> progress;             // at each boundary asked for: before that line
};

// The lines as the runner's splitter takes them: client commands, COPY's data and its "\." line, SQL.
ScriptLines readLines(std::string_view text, const std::vector<std::size_t>& lineEnds, SqlReading reading,
                      const std::vector<std::size_t>& boundaries)
{
    ScriptSplitter splitter(dialectOf(reading));
    splitter.setBackslashStrings(backslashStringsOf(reading));
    splitter.readEveryBranch(true);
    ScriptLines read;
    read.lines.resize(lineEnds.size());
    read.progress.assign(boundaries.size(), Progress::None);
    const auto lineAt = [&](std::size_t i) {
        const std::size_t begin = i == 0 ? 0 : lineEnds[i - 1] + 1;
        return text.substr(begin, lineEnds[i] - begin);
    };
    const auto during = [&](std::size_t first, std::size_t last, Progress progress) {
        for (std::size_t k = 0; k < boundaries.size(); ++k) {
            if (boundaries[k] > first && boundaries[k] <= last)
                read.progress[k] = progress;
        }
    };
    std::vector<ScriptCommand> commands;
    // completedAt: the line that completed them, or the number of lines for the end of the text.
    const auto note = [&](std::size_t completedAt) {
        for (const ScriptCommand& command : commands) {
            const auto start = std::size_t(command.firstLine - 1);
            if (command.kind == ScriptCommand::Kind::Client) {
                const auto lines = std::size_t(std::count(command.echoText.begin(), command.echoText.end(), '\n')) + 1;
                for (std::size_t k = 0; k < lines; ++k) {
                    read.clients[start + k] = {command.client, k > 0, command.sendText};
                    read.lines[start + k].role = LineRole::Client;
                }
                during(start, completedAt, Progress::ClientCommand);
                continue;
            }
            const bool cut = (completedAt == lineEnds.size() || lineAt(completedAt) == "\\.")
                             && copyStreamOf(command.sendText) == CopyStream::FromClient;
            if (!cut) {
                during(start, completedAt, Progress::Statement);
                continue;
            }
            const auto dataLines = std::size_t(std::count(command.copyData.begin(), command.copyData.end(), '\n'));
            const std::size_t firstData = completedAt - dataLines;
            const std::optional<CopyDataFormat> format = copyDataFormatOf(command.sendText);
            for (std::size_t k = firstData; k < completedAt; ++k)
                read.lines[k] = {LineRole::CopyData, format};
            if (completedAt < lineEnds.size())
                read.lines[completedAt].role = LineRole::CopyEnd;
            during(start, firstData - 1, Progress::Statement);
            during(firstData - 1, completedAt, Progress::CopyData);
        }
        commands.clear();
    };
    for (std::size_t i = 0; i < lineEnds.size(); ++i) {
        splitter.addLine(lineAt(i), commands);
        note(i);
    }
    splitter.finish(commands);
    note(lineEnds.size());
    return read;
}

// Walks the block as one reading reads it and notes what stands around each placeholder mark.
class BlockScanner {
public:
    BlockScanner(std::string_view text, SqlReading reading, std::string_view substitutionPrefixes)
        : text_(text), dialect_(dialectOf(reading)), lexicon_(lexiconOf(reading)), prefixes_(substitutionPrefixes)
    {
        dollarTags_ = std::any_of(lexicon_.forms.begin(), lexicon_.forms.end(),
                                  [](const LexicalForm& form) { return form.closer == Closer::Tag; });
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == placeholderMark)
                marks_.push_back(static_cast<std::uint32_t>(i));
        }
        contexts_.resize(marks_.size());
        unsafe_.resize(marks_.size());
    }

    // Scans up to end (the end of a line) as the runner reads the line. client: the client command the line
    // is part of, if it is.
    void scanTo(std::size_t end, const LineReading& line, const ClientLine* client, bool foreignClient = false);
    bool inCode() const { return state_ == State::Code && tags_.empty(); }

    // What decides how the lines after are read.
    struct Snapshot {
        int state;
        const LexicalForm* form;
        char closing;
        int depth;
        std::vector<std::string> tags;
        bool csvQuoted;

        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        return {int(state_),
                state_ == State::Open ? open_ : nullptr,
                state_ == State::QQuote ? closing_ : '\0',
                state_ == State::Open ? depth_ : 0,
                tags_,
                csvQuoted_};
    }
    // What each mark was noted with, in order; a mark never noted stays Unsafe.
    std::vector<PlaceholderContext> takeContexts() { return std::move(contexts_); }

private:
    // Open: in a form that ends at its closing text.
    enum class State { Code, LineComment, Open, QQuote };

    char at(std::size_t i) const { return i < end_ ? text_[i] : '\n'; }
    bool isMark(std::size_t i) const { return i < end_ && text_[i] == placeholderMark; }
    void note(PlaceholderContext context);
    void markUnsafe(std::size_t i);
    bool closesDollarQuote();
    void scanCode();
    void scanWord();
    void openForm(const FormOpening& opening);
    void closeQuoted();
    void scanOpen();
    void scanCopyData(std::optional<CopyDataFormat> format);
    void noteEndMark(std::size_t mark);
    bool continuesVariable() const;
    bool continuesPsqlVariable() const;
    bool keptByClientCommand() const;

    std::string_view text_;
    Dialect dialect_;
    const Lexicon& lexicon_;
    bool dollarTags_ = false;  // the reading has $tag$ bodies
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t lineStart_ = 0;
    std::string_view prefixes_;  // the characters that start a variable
    const ClientLine* client_ = nullptr;
    bool foreignClient_ = false;  // the line is another client's command
    // The open '...' stands alone after a ( or a , ; the marks in it, by ordinal.
    bool quotedAlone_ = false;
    std::vector<std::size_t> marksInQuoted_;
    State state_ = State::Code;
    const LexicalForm* open_ = nullptr;  // the form an Open state is in
    char closing_ = 0;                   // QQuote: the character before the final '
    int depth_ = 0;                      // Open: of nested comments
    std::vector<std::string> tags_;      // the open $tag$ bodies, outermost first
    bool csvQuoted_ = false;             // COPY's CSV data: inside a quoted field
    bool inCopyData_ = false;            // the line being scanned is COPY's data
    // COPY data: which part of "\\." the name would have to be to make its line the end of the data.
    signed char endMarkFrom_ = -1;
    unsigned char endMarkLength_ = 0;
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
    if (inCopyData_) {
        context.endMarkFrom = endMarkFrom_;
        context.endMarkLength = endMarkLength_;
        // Where the database has no COPY from the client, the data go with the COPY that fails: nothing in
        // them is stored or run.
        if (dialect_ == Dialect::Psql && !prefixes_.empty()) {
            context.substitutes = true;
            context.onlyDefined = true;
            if (continuesVariable())
                context.kind = Kind::Unsafe;
        }
        const std::size_t ordinal = ordinalOf(pos_);
        contexts_[ordinal] = unsafe_[ordinal] ? PlaceholderContext{} : context;
        return;
    }
    context.inDollarQuote = !tags_.empty();
    // Beside a '$' the name could complete a tag.
    if (dollarTags_ && ((pos_ > 0 && text_[pos_ - 1] == '$') || at(pos_ + 1) == '$'))
        context.kind = Kind::Unsafe;
    // The runner reads a client command's line itself. What a name may hold there cannot change how SQL
    // would read the line either: it opens no quote and no comment that goes past the line.
    if (client_) {
        context = PlaceholderContext{Kind::ClientCommand};
        const ClientKind kind = client_->kind;
        const NameRule rule = nameRuleOf(kind);
        context.firstWordCounts = rule == NameRule::FirstWord || rule == NameRule::FileThenKept
                                  || rule == NameRule::OptionWord;
        std::size_t after = pos_ + 1;
        while (after < end_ && sqltext::isBlank(text_[after]))
            ++after;
        // psql's and the sqlite3 shell's commands go on on no other line, and join their words by one blank.
        context.endsLine = after >= end_ && !isShellCommand(kind);
        context.blanksJoin = isShellCommand(kind);
        if (keptByClientCommand())
            context.kind = Kind::Unsafe;
    }
    if (dialect_ == Dialect::Psql && continuesPsqlVariable())
        context.kind = Kind::Unsafe;
    if (!prefixes_.empty()) {
        context.substitutes = true;
        context.onlyDefined = dialect_ != Dialect::SqlPlus;
        if (continuesVariable())
            context.kind = Kind::Unsafe;
    }
    const std::size_t ordinal = ordinalOf(pos_);
    contexts_[ordinal] = unsafe_[ordinal] ? PlaceholderContext{} : context;
    if (state_ == State::Open && quotedAlone_)
        marksInQuoted_.push_back(ordinal);
}

// psql replaces :name, :'name', :"name" and :{?name} by a variable's value: the placeholder would name it.
bool BlockScanner::continuesPsqlVariable() const
{
    std::size_t start = pos_;
    while (start > lineStart_ && isPsqlVariableCharacter(text_[start - 1]))
        --start;
    if (start > lineStart_ && state_ == State::Open && !open_->isComment()
        && (text_[start - 1] == '\'' || text_[start - 1] == '"'))
        --start;
    else if (start >= lineStart_ + 2 && text_.substr(start - 2, 2) == "{?")
        start -= 2;
    return start > lineStart_ && text_[start - 1] == ':';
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
    const NameRule rule = nameRuleOf(client_->kind);
    switch (rule) {
    case NameRule::Free:
    case NameRule::FirstWord: return false;
    case NameRule::Kept: return true;
    // Of psql's commands only the echoes show their text and keep nothing of it.
    case NameRule::KeptButEchoes:
        return client_->argument != "\\echo" && client_->argument != "\\qecho" && client_->argument != "\\warn";
    case NameRule::FileThenKept:
    case NameRule::OptionWord: break;
    }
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
    if (rule == NameRule::OptionWord)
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
            depth_ = 0;
            return true;
        }
    }
    return false;
}

void BlockScanner::scanTo(std::size_t end, const LineReading& line, const ClientLine* client, bool foreignClient)
{
    end_ = end;
    lineStart_ = pos_;
    client_ = client;
    foreignClient_ = foreignClient;
    if (line.role == LineRole::CopyData || line.role == LineRole::CopyEnd) {
        if (line.role == LineRole::CopyData)
            scanCopyData(line.format);
        else
            csvQuoted_ = false;
        pos_ = end_ + 1;
        return;
    }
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
        case State::Open: scanOpen(); break;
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
    if (sqltext::isBlank(c))
        ++pos_;
    else if (const std::optional<FormOpening> opening = formOpening(lexicon_, {}, text_.substr(pos_, end_ - pos_)))
        openForm(*opening);
    else if (c == placeholderMark || continuesWord(c, lexicon_))
        scanWord();
    else
        ++pos_;
}

// A word, the placeholders in it among its characters, and the literal it may be the prefix of.
void BlockScanner::scanWord()
{
    const std::size_t begin = pos_;
    const bool firstOnLine = sqltext::trim(text_.substr(lineStart_, begin - lineStart_)).empty();
    bool holdsMark = false;
    while (pos_ < end_ && (isMark(pos_) || continuesWord(text_[pos_], lexicon_))) {
        if (isMark(pos_)) {
            holdsMark = true;
            PlaceholderContext context{Kind::Code};
            const char after = at(pos_ + 1);
            context.quoteFollows = after == '\'' || after == '"' || after == '`' || after == '&';
            context.startsWord = pos_ == begin;
            // A dot before or after it, or a word character after it, would make the number's token another.
            const char before = begin > 0 ? text_[begin - 1] : ' ';
            context.wholeWord = context.startsWord && before != '.' && after != '.' && after != placeholderMark
                                && !continuesWord(after, lexicon_) && !context.quoteFollows;
            // SQL*Plus takes a line's first word for a command of its own when it names one.
            context.startsLine = dialect_ == Dialect::SqlPlus && firstOnLine && pos_ == begin;
            context.lettersFollow = isAsciiLetter(after) || after == placeholderMark;
            context.foreignClient = foreignClient_;
            note(context);
        }
        ++pos_;
    }
    if (holdsMark)
        return;
    const std::string_view word = text_.substr(begin, pos_ - begin);
    if (const std::optional<FormOpening> opening = formOpening(lexicon_, word, text_.substr(pos_, end_ - pos_)))
        openForm(*opening);
}

void BlockScanner::openForm(const FormOpening& opening)
{
    const LexicalForm& form = *opening.form;
    switch (form.closer) {
    case Closer::LineEnd: state_ = State::LineComment; break;
    case Closer::Tag: tags_.emplace_back(text_.substr(pos_, opening.length)); break;
    case Closer::QDelimiter: {
        const std::size_t delimiter = pos_ + opening.length - 1;
        markUnsafe(delimiter);
        state_ = State::QQuote;
        closing_ = qQuoteClosingDelimiter(text_[delimiter]);
        break;
    }
    case Closer::Text: {
        // After a word or a mark the quote could be a prefixed literal's: N'...', X'...'.
        std::size_t before = pos_;
        while (before > 0 && sqltext::isBlank(text_[before - 1]))
            --before;
        const bool afterSeparator = before > 0 && (text_[before - 1] == '(' || text_[before - 1] == ',');
        const bool prefixed = pos_ > 0
                              && (continuesWord(text_[pos_ - 1], lexicon_) || text_[pos_ - 1] == placeholderMark);
        quotedAlone_ = !form.isComment() && form.prefix.empty() && afterSeparator && !prefixed;
        marksInQuoted_.clear();
        state_ = State::Open;
        open_ = &form;
        depth_ = 1;
        break;
    }
    }
    pos_ += opening.length;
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

void BlockScanner::scanOpen()
{
    const LexicalForm& form = *open_;
    const char c = text_[pos_];
    if (c == placeholderMark) {
        PlaceholderContext context{form.context};
        if (form.isComment())
            context.nestedComments = form.nests;
        else
            context.closing = form.closing.front();
        note(context);
        ++pos_;
        return;
    }
    if (c == '\\' && form.escape == Escape::BackslashOrDoubling) {
        markUnsafe(pos_ + 1);
        pos_ += 2;
        return;
    }
    const std::string_view rest = text_.substr(pos_, end_ - pos_);
    if (startsWith(rest, form.closing)) {
        pos_ += form.closing.size();
        if (form.escape != Escape::None && startsWith(rest.substr(form.closing.size()), form.closing))
            pos_ += form.closing.size();
        else if (--depth_ == 0)
            closeQuoted();
    } else if (form.nests && startsWith(rest, form.opener)) {
        pos_ += form.opener.size();
        ++depth_;
    } else {
        ++pos_;
    }
}

// One data line of COPY ... FROM STDIN. Text: a backslash escapes the byte after it. CSV: a quote opens or
// closes a quoted field, two of them inside one stand for a quote, and a field goes on over lines.
void BlockScanner::scanCopyData(std::optional<CopyDataFormat> format)
{
    inCopyData_ = true;
    std::size_t marks = 0;
    std::size_t lastMark = 0;
    for (std::size_t i = pos_; i < end_; ++i) {
        if (isMark(i)) {
            ++marks;
            lastMark = i;
        }
    }
    endMarkFrom_ = -1;
    endMarkLength_ = 0;
    if (marks == 1) {
        noteEndMark(lastMark);
    } else if (marks > 1) {
        // Names side by side could make the line "\." with the text between them.
        std::string others;
        for (std::size_t i = pos_; i < end_; ++i) {
            if (!isMark(i))
                others.push_back(text_[i]);
        }
        if (others.empty() || others == "\\" || others == "." || others == "\\.") {
            for (std::size_t i = pos_; i < end_; ++i)
                markUnsafe(i);
        }
    }
    while (pos_ < end_) {
        const char c = text_[pos_];
        if (c == placeholderMark) {
            if (format)
                note({*format == CopyDataFormat::Text ? Kind::CopyText
                      : csvQuoted_                    ? Kind::CopyCsvQuoted
                                                      : Kind::CopyCsvUnquoted});
            ++pos_;
        } else if (format == CopyDataFormat::Text && c == '\\') {
            markUnsafe(pos_ + 1);
            pos_ += 2;
        } else if (format == CopyDataFormat::Csv && c == '"') {
            if (csvQuoted_ && at(pos_ + 1) == '"') {
                pos_ += 2;
            } else {
                csvQuoted_ = !csvQuoted_;
                ++pos_;
            }
        } else {
            ++pos_;
        }
    }
    inCopyData_ = false;
}

// The line's text before and after its one mark may be the start and the end of "\.".
void BlockScanner::noteEndMark(std::size_t mark)
{
    constexpr std::string_view endMark = "\\.";
    const std::string_view before = text_.substr(pos_, mark - pos_);
    const std::string_view after = text_.substr(mark + 1, end_ - mark - 1);
    if (before.size() + after.size() <= endMark.size() && endMark.starts_with(before) && endMark.ends_with(after)) {
        endMarkFrom_ = static_cast<signed char>(before.size());
        endMarkLength_ = static_cast<unsigned char>(endMark.size() - before.size() - after.size());
    }
}

// The lines that psql or the sqlite3 shell takes for a command of its own where the reading has no such
// commands: the reading reads them as SQL of a statement that fails, which a name must not change.
std::vector<bool> foreignClientLines(std::string_view script, const std::vector<std::size_t>& lineEnds,
                                     SqlReading reading)
{
    std::vector<bool> foreign;
    for (const SqlReading other : {SqlReading::Postgres, SqlReading::Sqlite}) {
        if (dialectOf(other) == dialectOf(reading))
            continue;
        const char sign = dialectOf(other) == Dialect::Psql ? '\\' : '.';
        bool candidate = false;
        for (std::size_t i = 0, begin = 0; i < lineEnds.size() && !candidate; begin = lineEnds[i++] + 1) {
            const std::string_view line = script.substr(begin, lineEnds[i] - begin);
            candidate = sqltext::trimLeft(line).starts_with(sign) && line.find(placeholderMark) != std::string::npos;
        }
        if (!candidate)
            continue;
        const ScriptLines read = readLines(script, lineEnds, other, {});
        foreign.resize(lineEnds.size());
        for (const auto& [line, client] : read.clients) {
            if (isShellCommand(client.kind))
                foreign[line] = true;
        }
    }
    return foreign;
}

// The contexts of the marks in the script's lines, and whether the script reads in one way: the block's
// blockLines lines from first, once or twice, must leave the script where the last of them found it.
struct ScriptReading {
    std::vector<PlaceholderContext> contexts;
    bool oneReading = true;
    bool backAtCommandStart = false;  // before and after the last block, between commands in code
};

ScriptReading readScript(std::string_view script, SqlReading reading, std::string_view prefixes, std::size_t first,
                         std::size_t blockLines, std::size_t copies)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t end = script.find('\n'); end != std::string::npos; end = script.find('\n', end + 1))
        lineEnds.push_back(end);
    const std::size_t lastBlock = first + (copies - 1) * blockLines;
    const std::vector<std::size_t> boundaries{lastBlock, lastBlock + blockLines};
    const ScriptLines read = readLines(script, lineEnds, reading, boundaries);
    const std::vector<bool> foreign = foreignClientLines(script, lineEnds, reading);
    BlockScanner scanner(script, reading, prefixes);
    ScriptReading result;
    std::vector<BlockScanner::Snapshot> snapshots;
    bool inCodeAtBoundaries = true;
    for (std::size_t i = 0; i < lineEnds.size(); ++i) {
        if (std::find(boundaries.begin(), boundaries.end(), i) != boundaries.end()) {
            snapshots.push_back(scanner.snapshot());
            inCodeAtBoundaries = inCodeAtBoundaries && scanner.inCode();
        }
        const auto found = read.clients.find(i);
        const bool client = found != read.clients.end();
        // A client command's line that SQL would read as opening something leaves two readings of what follows.
        result.oneReading = result.oneReading && (!client || scanner.inCode());
        scanner.scanTo(lineEnds[i], read.lines[i], client ? &found->second : nullptr, !foreign.empty() && foreign[i]);
        result.oneReading = result.oneReading && (!client || scanner.inCode());
    }
    inCodeAtBoundaries = inCodeAtBoundaries && scanner.inCode();
    snapshots.resize(boundaries.size(), scanner.snapshot());
    result.oneReading = result.oneReading && snapshots[0] == snapshots[1] && read.progress[0] == read.progress[1];
    result.backAtCommandStart = result.oneReading && inCodeAtBoundaries && read.progress[0] == Progress::None;
    // Line by line the same the second time: as client commands, COPY's data or SQL.
    for (std::size_t i = first; i < first + blockLines && copies == 2 && result.oneReading; ++i) {
        const std::size_t again = i + blockLines;
        const auto client = read.clients.find(i);
        const auto clientAgain = read.clients.find(again);
        result.oneReading = read.lines[i] == read.lines[again]
                            && (client == read.clients.end()) == (clientAgain == read.clients.end())
                            && (client == read.clients.end() || client->second.kind == clientAgain->second.kind);
    }
    result.contexts = scanner.takeContexts();
    return result;
}

}  // namespace

std::vector<PlaceholderContext> placeholderContexts(std::string_view script, std::size_t blockBegin, SqlReading reading,
                                                    std::string_view substitutionPrefixes)
{
    const auto linesIn = [](std::string_view lines) {
        return std::size_t(std::count(lines.begin(), lines.end(), '\n'));
    };
    const std::string_view block = script.substr(blockBegin);
    const std::size_t first = linesIn(script.substr(0, blockBegin));
    const std::size_t blockLines = linesIn(block);
    // A block that begins and ends between commands in code reads for the next entry as for this one.
    ScriptReading once = readScript(script, reading, substitutionPrefixes, first, blockLines, 1);
    if (once.backAtCommandStart)
        return std::move(once.contexts);
    // Else the block the second time must read as the first, and end where it began; the opening block may
    // leave a statement open that the first ends.
    std::string twiceText(script);
    twiceText.append(block);
    ScriptReading twice = readScript(twiceText, reading, substitutionPrefixes, first, blockLines, 2);
    std::vector<PlaceholderContext> contexts = std::move(twice.contexts);
    const std::size_t marks = contexts.size() / 2;
    for (std::size_t k = 0; k < marks; ++k) {
        if (!(contexts[k] == contexts[marks + k]))
            contexts[k] = PlaceholderContext{};
    }
    contexts.resize(marks);
    if (!twice.oneReading)
        std::fill(contexts.begin(), contexts.end(), PlaceholderContext{});
    return contexts;
}

}  // namespace zeltorav::oracle
