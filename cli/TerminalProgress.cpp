/*
 * Keeps one progress line on standard error, rewriting it in place and erasing it on destruction.
 * Both kinds of report pass through due(), so they share one rate limit.
 */
#include "cli/TerminalProgress.h"

#include <cstdio>

#include <unistd.h>

namespace zeltorav::cli {

TerminalProgress::TerminalProgress(bool wanted)
    : enabled_(wanted && isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now())
{
}

TerminalProgress::~TerminalProgress()
{
    if (shown_)
        std::fputs("\r\033[K", stderr);
}

bool TerminalProgress::due()
{
    if (!enabled_)
        return false;
    // A terminal written to for every command would slow the run down more than anything else.
    const auto now = std::chrono::steady_clock::now();
    // lastShown_ holds no display time until shown_ is set, so shown_ is tested first. After a
    // line at 1.00 s, a report at 1.05 s is dropped and one at 1.10 s is shown.
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - lastShown_ < std::chrono::milliseconds(100)))
        return false;
    shown_ = true;
    lastShown_ = now;
    return true;
}

void TerminalProgress::report(const RunProgress& progress)
{
    if (!due())
        return;
    const char* what = progress.phase == RunProgress::Phase::Listing ? "listed" : "written";
    std::fprintf(stderr, "\r\033[K%lld entries %s...", static_cast<long long>(progress.entries), what);
    std::fflush(stderr);
}

void TerminalProgress::reportCommands(int commandsRun, int commandsFailed)
{
    if (!due())
        return;
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start_;
    // due() has let at least one second pass, so the divisor is never near zero: 500 commands in 2
    // s show as 250.
    std::fprintf(stderr, "\r\033[K%d commands run, %d failed, %.0f a second...", commandsRun, commandsFailed,
                 commandsRun / taken.count());
    std::fflush(stderr);
}

}  // namespace zeltorav::cli
