// bench_pipeline_memory DATABASE_URL COUNT: sends COUNT one-row INSERTs through the session's pipeline as a
// script run does, taking each outcome as it comes, then rolls back, and prints its peak RSS in kB. The
// script's own lines are not held, so what grows with COUNT is the pipeline's: its window must keep the
// figure the same for a hundred thousand commands and for a million. Exits with 1 when a command fails.

#include "oracle/language/StatementKind.h"
#include "oracle/session/Session.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <iostream>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

namespace {

using zeltorav::oracle::CommandOutcome;
using zeltorav::oracle::TOracleSession;

long long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: bench_pipeline_memory DATABASE_URL COUNT\n";
        return 2;
    }
    try {
        const long long count = std::stoll(argv[2]);
        TOracleSession session;
        session.setLogon(QStringLiteral("postgres"), QString(), QString::fromUtf8(argv[1]));
        session.LogOn();
        const auto kind = [&session](const std::string& text) {
            return zeltorav::oracle::sqlKindOf(text, session.dialect());
        };
        const std::string create = "CREATE TABLE pipeline_memory (id bigint, name text)";
        QSqlQuery created = session.execute(create, kind(create));
        session.finishCommand(created);
        long long outstanding = 0;
        long long failed = 0;
        const auto take = [&](bool wait) {
            while (outstanding > 0) {
                const std::optional<CommandOutcome> outcome = session.takeOutcome(wait);
                if (!outcome)
                    return;
                --outstanding;
                failed += outcome->failed() ? 1 : 0;
            }
        };
        for (long long id = 1; id <= count; ++id) {
            const std::string insert = "INSERT INTO pipeline_memory VALUES (" + std::to_string(id) + ", 'Entry name "
                                       + std::to_string(id) + ".txt')";
            const zeltorav::oracle::SqlKind insertKind = kind(insert);
            if (!session.sendsAhead(insertKind, insert))
                throw std::runtime_error("the session does not send commands ahead on this database");
            session.send(insert, insertKind);
            ++outstanding;
            take(false);
        }
        take(true);
        session.rollback();
        std::cout << peakKilobytes() << '\n';
        if (failed > 0) {
            std::cerr << "bench_pipeline_memory: " << failed << " commands failed\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "bench_pipeline_memory: " << error.what() << '\n';
        return 1;
    }
}
