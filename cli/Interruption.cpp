/*
 * Turns a signal recorded by StopRequests into an exception at points the run chooses, or into an
 * immediate call of a registered reaction.
 */
#include "cli/Interruption.h"

#include <string>

namespace zeltorav::cli {

Interrupted::Interrupted(int signalNumber)
    : std::runtime_error("The run was interrupted (" + StopRequests::describe(signalNumber)
                         + "); the script was not saved"),
      signalNumber_(signalNumber)
{
}

void InterruptionGuard::throwIfInterrupted()
{
    if (const int signalNumber = StopRequests::received())
        throw Interrupted(signalNumber);
}

int InterruptionGuard::receivedSignal()
{
    return StopRequests::received();
}

SignalReaction::SignalReaction(React react, void* context) : react_(react), context_(context)
{
    // The registered context is this object's address, which call casts back, so the destructor
    // has to clear the registration before the object is gone.
    StopRequests::reactWith(&SignalReaction::call, this);
}

SignalReaction::~SignalReaction()
{
    StopRequests::reactWith(nullptr, nullptr);
}

void SignalReaction::call(void* reaction) noexcept
{
    (*static_cast<const SignalReaction*>(reaction))();
}

}  // namespace zeltorav::cli
