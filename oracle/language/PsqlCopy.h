#pragma once

#include <string>
#include <string_view>

namespace zeltorav::oracle {

// psql's \copy: the COPY it sends, with the client's side of it.
struct PsqlCopy {
    enum class Direction { From, To };
    enum class Source { File, Script };
    std::string sql;  // COPY ... FROM STDIN or TO STDOUT, with the options as written
    Direction direction = Direction::From;
    Source source = Source::File;
    std::string file;     // as written, relative to the working folder as psql takes it
    std::string refusal;  // why it cannot run here, if it cannot
};

// Reads \copy's argument: table [(columns)] or (query), FROM or TO, then 'file', a file name, stdin or
// stdout (the script's own lines), and the options.
PsqlCopy psqlCopyOf(std::string_view argument);

}  // namespace zeltorav::oracle
