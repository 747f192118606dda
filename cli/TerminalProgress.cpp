#include "cli/TerminalProgress.h"

#include <cstdio>

#include <unistd.h>

namespace zeltorav::cli {

TerminalProgress::TerminalProgress() : enabled_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

TerminalProgress::~TerminalProgress()
{
    if (shown_)
        std::fputs("\r\033[K", stderr);
}

void TerminalProgress::report(const RunProgress& progress)
{
    if (!enabled_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
        return;
    shown_ = true;
    const char* what = progress.phase == RunProgress::Phase::Listing ? "listed" : "written";
    std::fprintf(stderr, "\r\033[K%lld entries %s...", static_cast<long long>(progress.entries), what);
    std::fflush(stderr);
}

}  // namespace zeltorav::cli
