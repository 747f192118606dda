/*
 * Holds one process-wide reaction and its context in atomics, for handlers to carry out.
 */
#include "common/StopRequests.h"

#include <atomic>

namespace zeltorav {
namespace {

std::atomic<StopRequests::Reaction> reaction = nullptr;
std::atomic<void*> reactionContext = nullptr;
static_assert(std::atomic<StopRequests::Reaction>::is_always_lock_free, "a signal handler reads it");

}  // namespace

void StopRequests::reactWith(Reaction react, void* context)
{
    // Cleared first, so that a signal between these stores finds no reaction rather than the old
    // one with the new context.
    reaction = nullptr;
    reactionContext = context;
    reaction = react;
}

void StopRequests::reactNow() noexcept
{
    if (const Reaction react = reaction.load())
        react(reactionContext.load());
}

}  // namespace zeltorav
