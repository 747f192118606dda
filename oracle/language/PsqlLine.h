#pragma once

#include "oracle/language/PsqlVariables.h"
#include "oracle/language/SqlLexer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// A line as psql reads it: SQL text up to the first backslash outside quotes and comments (\; and \: are
// SQL, a ';' and a ':' that end or refer to nothing), then backslash commands up to the line's end.
struct PsqlLine {
    std::string sql;          // the SQL part, the variables it refers to replaced
    std::string backslashes;  // from the first backslash command on, as written
};

// lexer: the splitter's, as it stands at the line's start (a copy is read on); variables: none replaces no
// reference.
PsqlLine readPsqlLine(std::string_view line, SqlLexer lexer, const PsqlVariables* variables);

// The SQL text psql sends for a statement: \; and \: stand for ; and : there.
std::string withPsqlEscapes(std::string_view sendText, bool backslashStrings);

struct PsqlBackslashCommand {
    std::string word;  // with its backslash: "\set"
    std::vector<std::string> arguments;
    std::string text;      // as written
    std::string refusal;   // why it cannot be read, if it cannot
    std::size_t consumed;  // of the text given, blanks after it included
};

// The backslash command that text starts with and its arguments, read as psql reads them: blanks part
// them, '...' is taken apart (with C's escapes), "..." kept with its quotes, :name, :'name' and :"name"
// are replaced, and an unquoted backslash starts the next command. \copy, \! and the commands that show
// or edit a function take the rest of the line as written.
PsqlBackslashCommand readBackslashCommand(std::string_view text, const PsqlVariables* variables);

}  // namespace zeltorav::oracle
