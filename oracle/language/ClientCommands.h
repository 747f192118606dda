#pragma once

#include "oracle/language/CommandArguments.h"
#include "oracle/language/ScriptDialect.h"

#include <array>
#include <cstddef>
#include <string_view>

// The client commands of the three dialect families, one row each: how the splitter knows the command, what it
// hands the runner, whether a generated name may stand in it, and whether psql's \restrict holds it back. A new
// command is its kind and its row here, and its handler among the runner's (oracle/runner/...Commands.cpp).
namespace zeltorav::oracle {

enum class ClientKind {
    None,
    // SQL*Plus's, which every dialect knows; SET on PostgreSQL, and what is SQL there, excepted.
    Remark,
    Prompt,
    Set,
    Start,
    StartRelative,
    Exit,
    Define,
    Undefine,
    Accept,
    Column,
    RunBuffer,
    Host,
    NoEffect,
    Whenever,
    Spool,
    SqlPlusConnect,
    Disconnect,
    Execute,
    Show,
    Describe,
    Variable,
    Print,
    NotSupported,  // a SQL*Plus command word that no script may use here
    // psql's and the sqlite3 shell's.
    Include,
    IncludeRelative,
    Restrict,
    Unrestrict,
    Psql,               // psql's other backslash commands, carried out by their words
    ShellNotSupported,  // any other dot command
};

// How the command is written: its word (SQL*Plus's letters cut down to no fewer than `shortest`, a shell
// command's word as a whole), or what the line starts with ('@', '!', a shell command's first character).
enum class Form { Word, Prefix };

// What the runner is handed of the line after the command's word.
enum class Arguments {
    None,                 // nothing
    Text,                 // the rest of the line, trimmed
    TextBeforeSemicolon,  // trimmed, without a ';' that ends it, as SQL*Plus allows one there
    Name,                 // the command's name, for a command that is not carried out
    WordAsWritten,        // the shell command's word as written, for one that is not carried out
    FirstWord,            // the first word, read by the row's quoting
    Words,                // the words, read by the row's quoting, joined by one blank
};

// Whether a generated name may stand in the command's arguments (oracle/language/PlaceholderContext.cpp).
enum class NameRule {
    Free,          // the runner reads the line itself, and the name changes nothing else
    FirstWord,     // as Free, but the command takes its first word (a file, EXIT's action), which a name must not split
    FileThenKept,  // @, @@ and START: the first word names the file; the parameters after it are kept
    OptionWord,    // SET: the first word could make it SET DEFINE, kept as the rest is where it sets DEFINE
    Kept,          // the text is kept and given on later, or changes how the lines after it are read
    KeptButEchoes,  // psql's other commands: Kept, but \echo, \qecho and \warn only show their text
};

// The dialects where one of SQL*Plus's rows is a client command (a shell family's table is read in its dialect
// only); where the word is SQL of the dialect, it is not.
using Dialects = unsigned;
constexpr Dialects dialectBit(Dialect dialect)
{
    return 1u << static_cast<unsigned>(dialect);
}
constexpr Dialects everyDialect = dialectBit(Dialect::SqlPlus) | dialectBit(Dialect::Psql)
                                  | dialectBit(Dialect::Sqlite);
constexpr Dialects notOnPostgres = everyDialect & ~dialectBit(Dialect::Psql);

// Whether a line the row's word starts is SQL after all, by the word as written (in upper case) and the rest.
using SqlTest = bool (*)(std::string_view word, std::string_view rest, Dialect dialect);
bool setIsSql(std::string_view word, std::string_view rest, Dialect dialect);
bool startIsSql(std::string_view word, std::string_view rest, Dialect dialect);
bool copyIsSql(std::string_view word, std::string_view rest, Dialect dialect);
bool archiveIsSql(std::string_view word, std::string_view rest, Dialect dialect);
bool showIsSql(std::string_view word, std::string_view rest, Dialect dialect);

struct ClientCommandRow {
    ClientKind kind = ClientKind::None;
    Form form = Form::Word;
    std::string_view word = {};
    std::size_t shortest = 0;     // for SQL*Plus's words: the fewest letters it takes; 0: the whole word
    std::string_view alias = {};  // another spelling, taken as a whole
    std::string_view name = {};   // what messages call it, where not its word
    Dialects dialects = everyDialect;
    SqlTest isSql = nullptr;
    Arguments arguments = Arguments::TextBeforeSemicolon;
    Quoting quoting = Quoting::SqlPlus;  // how the runner, or for a shell command the splitter, reads its words
    NameRule names = NameRule::Kept;
    bool shell = false;  // psql's or the sqlite3 shell's own, which \restrict holds back

    constexpr std::string_view shownName() const { return name.empty() ? word : name; }
};

using Client = ClientKind;

// A SQL*Plus command word that changes nothing a script leaves behind (report layout, terminal pauses).
constexpr ClientCommandRow noEffect(std::string_view word, std::size_t shortest)
{
    return {.kind = Client::NoEffect, .word = word, .shortest = shortest, .names = NameRule::Free};
}

// A SQL*Plus command word that no script may use here, named in full where it fails.
constexpr ClientCommandRow notSupported(std::string_view word, std::size_t shortest, SqlTest isSql = nullptr,
                                        std::string_view name = {})
{
    return {.kind = Client::NotSupported,
            .word = word,
            .shortest = shortest,
            .name = name,
            .isSql = isSql,
            .arguments = Arguments::Name,
            .names = NameRule::Free};
}

// One of psql's or the sqlite3 shell's own commands.
constexpr ClientCommandRow shellCommand(ClientKind kind, std::string_view word, std::string_view alias,
                                        Arguments arguments, Quoting quoting)
{
    return {.kind = kind,
            .word = word,
            .alias = alias,
            .arguments = arguments,
            .quoting = quoting,
            .names = arguments == Arguments::FirstWord ? NameRule::FirstWord : NameRule::Free,
            .shell = true};
}

// clang-format off

// SQL*Plus's commands, known at the start of a command in every dialect, each line a command but where it
// ends in " -". The first row that the line's word abbreviates decides. What edits the buffer, writes files,
// starts programs or administers the instance is not supported.
inline constexpr std::array sqlPlusCommands{
    // @, @@ and START: the file is the first word by SQL*Plus's quoting, the parameters after it are read as
    // DEFINE's values are.
    ClientCommandRow{.kind = Client::StartRelative, .form = Form::Prefix, .word = "@@",
                     .names = NameRule::FileThenKept},
    ClientCommandRow{.kind = Client::Start, .form = Form::Prefix, .word = "@", .names = NameRule::FileThenKept},
    ClientCommandRow{.kind = Client::Host, .form = Form::Prefix, .word = "!", .name = "HOST",
                     .arguments = Arguments::Name, .names = NameRule::Free},
    // '$' opens a dollar quote on PostgreSQL.
    ClientCommandRow{.kind = Client::Host, .form = Form::Prefix, .word = "$", .name = "HOST",
                     .dialects = notOnPostgres, .arguments = Arguments::Name, .names = NameRule::Free},
    ClientCommandRow{.kind = Client::Remark, .word = "REMARK", .shortest = 3, .arguments = Arguments::Text,
                     .names = NameRule::Free},
    ClientCommandRow{.kind = Client::Prompt, .word = "PROMPT", .shortest = 3, .arguments = Arguments::Text,
                     .names = NameRule::Free},
    ClientCommandRow{.kind = Client::Set, .word = "SET", .isSql = setIsSql, .names = NameRule::OptionWord},
    ClientCommandRow{.kind = Client::Start, .word = "START", .shortest = 3, .isSql = startIsSql,
                     .names = NameRule::FileThenKept},
    ClientCommandRow{.kind = Client::Exit, .word = "EXIT", .alias = "QUIT", .names = NameRule::FirstWord},
    ClientCommandRow{.kind = Client::Accept, .word = "ACCEPT", .shortest = 3, .quoting = Quoting::SqlPlusValues},
    notSupported("APPEND", 1),
    noEffect("ATTRIBUTE", 4),
    noEffect("BREAK", 3),
    noEffect("BTITLE", 3),
    notSupported("CHANGE", 1),
    noEffect("CLEAR", 2),
    ClientCommandRow{.kind = Client::Column, .word = "COLUMN", .shortest = 3, .quoting = Quoting::SqlPlusValues},
    noEffect("COMPUTE", 4),
    ClientCommandRow{.kind = Client::SqlPlusConnect, .word = "CONNECT", .shortest = 4},
    notSupported("COPY", 4, copyIsSql),
    // Its text keeps a ';' that ends it.
    ClientCommandRow{.kind = Client::Define, .word = "DEFINE", .shortest = 3, .arguments = Arguments::Text,
                     .quoting = Quoting::SqlPlusValues},
    notSupported("DEL", 3),
    ClientCommandRow{.kind = Client::Describe, .word = "DESCRIBE", .shortest = 4},
    ClientCommandRow{.kind = Client::Disconnect, .word = "DISCONNECT", .shortest = 4},
    notSupported("EDIT", 2),
    // EXEC is no word of PostgreSQL's either: it fails there as the server's, not as a PL/SQL call.
    ClientCommandRow{.kind = Client::Execute, .word = "EXECUTE", .shortest = 4, .dialects = notOnPostgres},
    notSupported("GET", 3),
    notSupported("HELP", 4),
    ClientCommandRow{.kind = Client::Host, .word = "HOST", .shortest = 2, .arguments = Arguments::Name,
                     .names = NameRule::Free},
    notSupported("INPUT", 1),
    notSupported("LIST", 1),
    notSupported("PASSWORD", 5),
    noEffect("PAUSE", 3),
    ClientCommandRow{.kind = Client::Print, .word = "PRINT", .shortest = 3},
    notSupported("RECOVER", 7),
    noEffect("REPFOOTER", 4),
    noEffect("REPHEADER", 4),
    ClientCommandRow{.kind = Client::RunBuffer, .word = "RUN", .shortest = 1},
    notSupported("SAVE", 3),
    ClientCommandRow{.kind = Client::Show, .word = "SHOW", .shortest = 3, .isSql = showIsSql},
    notSupported("SHUTDOWN", 8),
    ClientCommandRow{.kind = Client::Spool, .word = "SPOOL", .shortest = 3},
    notSupported("STARTUP", 7),
    notSupported("STORE", 5),
    noEffect("TIMING", 4),
    noEffect("TTITLE", 3),
    ClientCommandRow{.kind = Client::Undefine, .word = "UNDEFINE", .shortest = 5, .quoting = Quoting::SqlPlusValues},
    ClientCommandRow{.kind = Client::Variable, .word = "VARIABLE", .shortest = 3},
    ClientCommandRow{.kind = Client::Whenever, .word = "WHENEVER", .shortest = 8},
    notSupported("XQUERY", 6),
    notSupported("ARCHIVE", 7, archiveIsSql, "ARCHIVE LOG"),
};

// psql's backslash commands, anywhere on a line outside quotes, by their whole word (the splitter reads their
// arguments as psql does, oracle/language/PsqlLine.h). The others are Psql commands: the runner carries them
// out by their words (oracle/runner/PsqlCommands.cpp), and whether a name may stand in one depends on the word.
inline constexpr std::array psqlCommands{
    shellCommand(Client::Include, "\\i", "\\include", Arguments::FirstWord, Quoting::Psql),
    shellCommand(Client::IncludeRelative, "\\ir", "\\include_relative", Arguments::FirstWord, Quoting::Psql),
    shellCommand(Client::Restrict, "\\restrict", {}, Arguments::FirstWord, Quoting::Psql),
    shellCommand(Client::Unrestrict, "\\unrestrict", {}, Arguments::FirstWord, Quoting::Psql),
    ClientCommandRow{.kind = Client::Psql, .form = Form::Prefix, .word = "\\",
                     .arguments = Arguments::WordAsWritten, .names = NameRule::KeptButEchoes, .shell = true},
};

// The sqlite3 shell's dot commands, at the very start of a line, and the '#' lines it skips.
inline constexpr std::array sqliteShellCommands{
    shellCommand(Client::Include, ".read", {}, Arguments::FirstWord, Quoting::SqliteShell),
    ClientCommandRow{.kind = Client::ShellNotSupported, .form = Form::Prefix, .word = ".",
                     .arguments = Arguments::WordAsWritten, .names = NameRule::Free, .shell = true},
    ClientCommandRow{.kind = Client::Remark, .form = Form::Prefix, .word = "#", .arguments = Arguments::None,
                     .names = NameRule::Free},
};

// clang-format on

// The first row of the kind; none for ClientKind::None, which is SQL.
const ClientCommandRow* clientCommandRow(ClientKind kind);

// Whether SQL*Plus may take a line that starts with the word (ASCII letters) for a command of its own, on any
// dialect and whatever follows the word: a word of sqlPlusCommands or its abbreviation.
bool abbreviatesSqlPlusCommand(std::string_view word);

// Whether commands of the kind are psql's or the sqlite3 shell's own, which psql's \restrict holds back.
bool isShellCommand(ClientKind kind);

// What a generated name may do in commands of the kind, whose rows agree on it; Free for None, no command.
NameRule nameRuleOf(ClientKind kind);

}  // namespace zeltorav::oracle
