#pragma once

#include "oracle/language/ClientCommands.h"
#include "oracle/language/PsqlConditionals.h"
#include "oracle/language/ScriptDialect.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

class PsqlVariables;
class SqlLexer;
class StatementRules;
struct PsqlBackslashCommand;

struct ScriptCommand {
    enum class Kind { Sql, PlSql, Client };
    // Which client command: a row of oracle/language/ClientCommands.h.
    using ClientKind = oracle::ClientKind;

    Kind kind = Kind::Sql;
    ClientKind client = ClientKind::None;
    // The command as written in the script, its lines joined with "\n", without a "/" line after it.
    std::string echoText;
    // What goes to the database: a statement without the ';' that ended it, a PL/SQL block with its final
    // "END;". For a client command its argument: the prompt text, the file name, the SET arguments, the
    // EXIT arguments; the text to echo; "NAME VALUE" of \set; the key of \restrict and \unrestrict; the
    // arguments of \connect; for one that is not carried out, its name (a SQL*Plus command's in full, HOST
    // for '!' and '$') or a shell command's word.
    std::string sendText;
    // The script line (from 1) on which the command's text starts.
    int firstLine = 0;
    // The lines after a COPY ... FROM STDIN up to the "\." line, each followed by "\n".
    std::string copyData;
    // SQL or PL/SQL that a "." line ended: it goes into SQL*Plus's buffer, for a "/" or RUN to run.
    bool kept = false;
    // A psql command's arguments, as psql reads them.
    std::vector<std::string> arguments;
    // Why psql refuses the command as read: the runner reports it when it comes to the command.
    std::string refusal;
    // How psql sends a statement that a backslash command ended.
    struct PsqlSending {
        bool together = false;  // statements joined by \; go in one text
        bool expanded = false;  // \gx
        std::optional<std::string> gsetPrefix;
        std::optional<std::vector<std::string>> bindValues;
        bool operator==(const PsqlSending&) const = default;
    };
    PsqlSending psql;
    // A COPY ... FROM STDIN whose data follow in the script, for the runner to read (streamCopyData).
    bool copyDataFollow = false;

    bool operator==(const ScriptCommand&) const = default;
};

// The client command of that kind that the line is, echoed as written, with its argument.
ScriptCommand clientCommandAt(std::string_view line, ScriptCommand::ClientKind kind, std::string argument);

// Cuts a script into commands line by line, by the rules of one dialect. Client commands (REM[ARK],
// PRO[MPT], SET but on PostgreSQL, @, @@, STA[RT], EXIT, QUIT and SQL*Plus's others) are recognised on every
// dialect at the start of a command, each line a command of its own but where it ends in " -" and goes on
// on the next; so is a "/" line, which ends the command being written, and in SQL*Plus's dialect runs the
// buffer again after a command already ended, where a "." line, or a blank line in a SQL statement, ends a
// command without running it. In psql's
// dialect a backslash outside quotes starts backslash commands, to the line's end, as psql reads them (\g and
// its kin send the statement, \if and its kin skip lines); in the sqlite3 shell's a line that starts with a dot
// is a dot command. On every dialect a COPY ... FROM STDIN that ends its line takes the lines after it up to a
// "\." line as its data.
class ScriptSplitter {
public:
    explicit ScriptSplitter(Dialect dialect);
    ~ScriptSplitter();
    ScriptSplitter(ScriptSplitter&&) noexcept;
    ScriptSplitter& operator=(ScriptSplitter&&) noexcept;

    // One script line without its line end. Appends the commands that this line completes.
    void addLine(std::string_view line, std::vector<ScriptCommand>& completed);
    // The end of the script: a command left without its terminator still runs.
    void finish(std::vector<ScriptCommand>& completed);
    // From the next line on, '...' takes backslash escapes, as PostgreSQL reads it with
    // standard_conforming_strings off.
    void setBackslashStrings(bool backslashStrings);
    // From the next line on, a blank line is part of the SQL statement it stands in (SQL*Plus's SET
    // SQLBLANKLINES ON) rather than its end.
    void setBlankLinesKept(bool kept);
    // psql's variables that :name and the others in the lines read from now on refer to; none leaves them
    // as written.
    void setVariables(const PsqlVariables* variables);
    // A COPY ... FROM STDIN that ends its line comes out at once with copyDataFollow, and its data lines are
    // the caller's to read (passLine counts each); without it the command waits for its data up to "\.".
    void streamCopyData(bool stream);
    void passLine();
    // Every \if branch is read as taken: for a reader that must see each command a run might carry out.
    void readEveryBranch(bool every);
    // The lines read or passed so far.
    int lineNumber() const { return lineNumber_; }
    // Whether the lines now read are COPY data the splitter holds.
    bool readingCopyData() const { return copyInput_.has_value(); }

private:
    void scanLine(std::string_view line, std::vector<ScriptCommand>& completed);
    ScriptCommand takeStatement(std::string_view linePart, std::size_t sendEnd);
    ScriptCommand takeWholeCommand();
    void startNextCommand();
    bool takeCopyData(std::string_view line, std::vector<ScriptCommand>& completed);
    void continueClientCommand(std::string_view line, std::vector<ScriptCommand>& completed);
    void endContinuedCommand(std::vector<ScriptCommand>& completed);
    ScriptCommand runBufferCommand(std::string_view line) const;
    bool blankLineEnds() const;
    void addSqlPart(std::string_view line, std::vector<ScriptCommand>& completed);
    // psql's (ScriptSplitterPsql.cpp).
    void addPsqlLine(std::string_view line, std::vector<ScriptCommand>& completed);
    void takeBackslashCommand(PsqlBackslashCommand command, std::vector<ScriptCommand>& completed);
    void sendPsqlStatement(const PsqlBackslashCommand& command, std::vector<ScriptCommand>& completed);
    bool takeCopyFromScript(const PsqlBackslashCommand& command, std::vector<ScriptCommand>& completed);
    void endPsqlFile(std::vector<ScriptCommand>& completed);

    Dialect dialect_;
    std::unique_ptr<SqlLexer> lexer_;
    std::unique_ptr<StatementRules> rules_;
    int lineNumber_ = 0;
    // The earlier lines of the open command, each followed by "\n".
    std::string pendingLines_;
    bool hasContent_ = false;
    std::size_t contentStart_ = 0;  // offset in pendingLines_ (plus the current line) of the first token
    int contentLine_ = 0;
    bool blankLinesKept_ = false;
    // A COPY ... FROM STDIN whose data lines are being read.
    std::optional<ScriptCommand> copyInput_;
    // A client command line that ended in " -": its lines so far, joined as SQL*Plus joins them, and as written.
    std::optional<std::string> continuedLine_;
    std::string continuedEcho_;
    std::optional<ScriptCommand> continuedCommand_;  // as its first line alone reads
    bool backslashStrings_ = false;
    const PsqlVariables* variables_ = nullptr;
    PsqlConditionals conditionals_;
    int inactiveSince_ = 0;  // the line from which a branch not taken is read
    bool streamCopyData_ = false;
    bool everyBranch_ = false;
    std::optional<std::vector<std::string>> bindValues_;  // of a \bind, for the statement it sends
    std::optional<ScriptCommand> lastStatement_;          // psql's previous query, which \g sends again
};

// The lines of a script file's text: a UTF-8 byte-order mark at the start is skipped; CR LF, a lone CR
// and LF all end a line; a line break at the very end adds no empty line.
std::vector<std::string> splitScriptLines(std::string_view fileText);

}  // namespace zeltorav::oracle
