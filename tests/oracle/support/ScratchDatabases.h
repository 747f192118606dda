#pragma once

#include <QString>

namespace zeltorav::testsupport {

// An SQLite file of that name in a folder that lasts as long as the test program; removed first, so every
// call starts from an empty database.
QString sqliteFile(const char* name);

// An empty database of that name on the shared PostgreSQL server, as a database text for a logon.
QString postgresDatabase(const char* name);

}  // namespace zeltorav::testsupport
