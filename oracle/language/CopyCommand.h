#pragma once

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

}  // namespace zeltorav::oracle
