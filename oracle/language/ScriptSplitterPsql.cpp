/*
 * Takes psql script lines apart: the SQL part of a line goes in first, then its backslash commands
 * from left to right, and what is finished is appended to completed. A backslash command can
 * change the \if state, send or drop the statement written so far, start a COPY, or pass through
 * as a client command. conditionals_ decides what counts, lastStatement_ keeps what a bare \g
 * repeats, and bindValues_ waits from \bind to the next send. endPsqlFile belongs after the last
 * line and reports an \if still open.
 */
#include "oracle/language/ClientCommands.h"
#include "oracle/language/PsqlCopy.h"
#include "oracle/language/PsqlLine.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlText.h"

#include <algorithm>

namespace zeltorav::oracle {
namespace {

// The blank goes in only once there is text, so empty arguments at the front leave no trace: {"",
// "a"} gives "a", while {"a", "", "b"} keeps two blanks between a and b.
std::string joinedArguments(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text.push_back(' ');
        text += argument;
    }
    return text;
}

bool sendsStatement(std::string_view word)
{
    return word == "\\g" || word == "\\gx" || word == "\\gset";
}

// psql sends the statement for these and does more with it than the runner can.
bool sendsStatementOtherwise(std::string_view word)
{
    return word == "\\gdesc" || word == "\\gexec" || word == "\\crosstabview" || word == "\\watch";
}

// A backslash command by the row of its word; the words no row names are Psql commands, carried out by the
// runner by their words.
ScriptCommand psqlClientCommand(const PsqlBackslashCommand& read)
{
    ScriptCommand command;
    const auto named = std::find_if(psqlCommands.begin(), psqlCommands.end(), [&](const ClientCommandRow& row) {
        return row.form == Form::Word && (read.word == row.word || read.word == row.alias);
    });
    if (named != psqlCommands.end()) {
        // Their arguments are one word, which may end in a ';' as psql allows.
        std::string first = read.arguments.empty() ? std::string() : read.arguments.front();
        // Strips repeatedly, so "a.sql;;" becomes "a.sql"; the argument of Restrict and Unrestrict
        // is kept as written.
        if (named->kind != Client::Restrict && named->kind != Client::Unrestrict)
            while (first.ends_with(';'))
                first.pop_back();
        command = clientCommandAt(read.text, named->kind, first);
    } else {
        // The word takes the argument's place here and the full list goes along in arguments; a
        // named row keeps just the first argument.
        command = clientCommandAt(read.text, Client::Psql, read.word);
        command.arguments = read.arguments;
    }
    command.refusal = read.refusal;
    return command;
}

}  // namespace

void ScriptSplitter::addPsqlLine(std::string_view line, std::vector<ScriptCommand>& completed)
{
    // Taken before the line's commands run: an \if further along must not change how the SQL
    // before it is treated.
    const bool active = everyBranch_ || conditionals_.active();
    const PsqlLine read = readPsqlLine(line, *lexer_, active ? variables_ : nullptr);
    // Marks where this line's statements begin, so that those of a branch not taken can be cut off
    // again. When a line completes two, the last is what a later bare \g repeats.
    const std::size_t before = completed.size();
    addSqlPart(read.sql, completed);
    // A branch not taken sends nothing.
    if (!active)
        completed.resize(before);
    else if (completed.size() > before && completed.back().kind != ScriptCommand::Kind::Client)
        lastStatement_ = completed.back();
    std::string_view rest = read.backslashes;
    // The state is asked anew for each command, since an \if or \else earlier on the line may have
    // changed it. Each read has to consume at least one character for the loop to end.
    while (!rest.empty()) {
        PsqlBackslashCommand command =
            readBackslashCommand(rest, everyBranch_ || conditionals_.active() ? variables_ : nullptr);
        rest = sqltext::trimLeft(rest.substr(command.consumed));
        takeBackslashCommand(std::move(command), completed);
    }
}

void ScriptSplitter::takeBackslashCommand(PsqlBackslashCommand command, std::vector<ScriptCommand>& completed)
{
    const bool active = everyBranch_ || conditionals_.active();
    // Conditionals come before the test for an inactive branch, because \else and \endif inside a
    // skipped part are what lead out of it. They are logged either way.
    if (PsqlConditionals::isConditional(command.word)) {
        command.refusal = conditionals_.take(command.word, joinedArguments(command.arguments));
        if (!active && conditionals_.active() && hasContent_ && contentLine_ >= inactiveSince_)
            startNextCommand();  // what a branch not taken began is no statement
        // Unless everyBranch_ is set, this runs just on the step from active to inactive, so an
        // \if nested in the skipped part leaves the outer line number in place.
        if (active && !conditionals_.active())
            inactiveSince_ = lineNumber_;
        completed.push_back(psqlClientCommand(command));
        completed.back().firstLine = lineNumber_;
        return;
    }
    if (!active)
        return;
    if (sendsStatement(command.word)) {
        sendPsqlStatement(command, completed);
        return;
    }
    // A \copy turned down there goes on to the end and is logged as an ordinary client command.
    if (command.word == "\\copy" && takeCopyFromScript(command, completed))
        return;
    if (command.word == "\\bind") {
        // Copied, not moved, as the command is still logged with its arguments below. A \bind
        // without arguments stores an empty list, which differs from no \bind at all.
        bindValues_ = command.arguments;
    } else if (command.word == "\\r" || command.word == "\\reset") {
        startNextCommand();
        bindValues_.reset();
    } else if (sendsStatementOtherwise(command.word) && hasContent_) {
        // The pending text has to go, or the SQL that follows would be joined to it.
        startNextCommand();
        command.refusal = command.word + " is not supported: the statement before it was not run";
    }
    completed.push_back(psqlClientCommand(command));
    completed.back().firstLine = lineNumber_;
}

// \g sends what is written so far, or psql's previous query again when nothing is.
void ScriptSplitter::sendPsqlStatement(const PsqlBackslashCommand& command, std::vector<ScriptCommand>& completed)
{
    ScriptCommand statement;
    if (hasContent_) {
        statement = takeWholeCommand();
        statement.echoText += ' ' + command.text;
    } else if (lastStatement_) {
        statement = *lastStatement_;
        statement.echoText = command.text;
        statement.firstLine = lineNumber_;
    } else {
        // Nothing to send: the command stands alone in the log.
        completed.push_back(psqlClientCommand(command));
        completed.back().firstLine = lineNumber_;
        return;
    }
    // A repeated statement is a copy that brings its former settings along, so they are set
    // afresh: \g after \gx is no longer expanded.
    statement.psql.expanded = command.word == "\\gx";
    statement.psql.gsetPrefix.reset();
    if (command.word == "\\gset")
        statement.psql.gsetPrefix = command.arguments.empty() ? std::string() : command.arguments.front();
    else if (!command.arguments.empty())
        statement.refusal = command.word + " with a file or options is not supported: the statement was not run";
    statement.psql.bindValues = std::move(bindValues_);
    // A moved-from optional still holds a value; without the reset the next \g would count as
    // having bind values.
    bindValues_.reset();
    // Comes last, so that the command's own refusal replaces the one about a file or options.
    if (!command.refusal.empty())
        statement.refusal = command.refusal;
    lastStatement_ = statement;
    completed.push_back(std::move(statement));
}

// \copy ... FROM STDIN reads the script's next lines as COPY does; TO STDOUT writes to the log.
bool ScriptSplitter::takeCopyFromScript(const PsqlBackslashCommand& command, std::vector<ScriptCommand>& completed)
{
    const PsqlCopy copy = psqlCopyOf(command.arguments.empty() ? std::string() : command.arguments.front());
    if (!copy.refusal.empty() || copy.source != PsqlCopy::Source::Script)
        return false;
    ScriptCommand statement = clientCommandAt(command.text, Client::None, copy.sql);
    statement.kind = ScriptCommand::Kind::Sql;
    statement.firstLine = lineNumber_;
    if (copy.direction == PsqlCopy::Direction::From) {
        // Without streaming, the statement is held back in copyInput_ and not yet completed; with
        // it, the statement is completed at once and marked as followed by its data.
        if (!streamCopyData_) {
            copyInput_ = std::move(statement);
            return true;
        }
        statement.copyDataFollow = true;
    }
    completed.push_back(std::move(statement));
    return true;
}

void ScriptSplitter::endPsqlFile(std::vector<ScriptCommand>& completed)
{
    const std::string refusal = conditionals_.endOfFile();
    if (refusal.empty())
        return;
    if (!conditionals_.active() && hasContent_)
        startNextCommand();
    // The report has no source text of its own, so it takes the form of an \endif at the current
    // line with the refusal attached.
    ScriptCommand command = clientCommandAt({}, Client::Psql, "\\endif");
    command.refusal = refusal;
    command.firstLine = lineNumber_;
    completed.push_back(std::move(command));
    // An \if left open must not reach into what is read next. The reset has to follow the active()
    // test above, which still needs the old state.
    conditionals_ = {};
}

}  // namespace zeltorav::oracle
