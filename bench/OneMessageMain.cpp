// bench_one_message CONNINFO FILE: sends the whole text of FILE to PostgreSQL as one query message (libpq's
// PQexec), in one transaction: the floor of what running a script can take, one round trip for all of it.

#include <libpq-fe.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bench_one_message CONNINFO FILE\n";
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::cerr << "bench_one_message: cannot open " << argv[2] << '\n';
        return 1;
    }
    std::ostringstream text;
    text << "BEGIN;\n" << file.rdbuf();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(argv[1]), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        std::cerr << "bench_one_message: " << PQerrorMessage(connection.get());
        return 1;
    }
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), text.str().c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        std::cerr << "bench_one_message: " << PQresultErrorMessage(result.get());
        return 1;
    }
}
