#pragma once

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// Where a PostgreSQL COPY takes its rows from or sends them to: the client (FROM STDIN, TO STDOUT), or
// somewhere of the server's own.
enum class CopyStream { None, FromClient, ToClient };

// The stream of the text sent for one PostgreSQL command; None when it is no COPY.
CopyStream copyStreamOf(std::string_view sendText);
// The client's part in the statements of a text parted by ';' (psql's \; sends them together): FromClient when
// one of them is COPY ... FROM STDIN, else ToClient when one is COPY ... TO STDOUT.
CopyStream clientCopyOf(std::string_view text);

// How the data lines of a COPY ... FROM STDIN are read: text (tab between columns, '\' escapes) or CSV ('"'
// quotes, ',' between columns). Nothing for another command, or for options that change what the data
// lines mean beyond these two (a delimiter, quote, escape or null string of the script's own, binary).
enum class CopyDataFormat : unsigned char { Text, Csv };
std::optional<CopyDataFormat> copyDataFormatOf(std::string_view sendText);

}  // namespace zeltorav::oracle
