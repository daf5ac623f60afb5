#include "Interruption.h"

#include "ToolError.h"

#include <atomic>
#include <csignal>

namespace
{
// The one thing a signal handler may touch: a lock-free atomic flag.
std::atomic<bool> requested { false };
static_assert (std::atomic<bool>::is_always_lock_free);

extern "C" void onSignal (int)
{
    requested.store (true, std::memory_order_relaxed);
}
} // namespace

void Interruption::catchSignals()
{
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
}

void Interruption::throwIfRequested()
{
    if (requested.load (std::memory_order_relaxed))
        throw ToolError { ToolError::interrupted, "interrupted; no output was changed" };
}
