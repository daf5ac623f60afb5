#include "engine/RenderWorkerPool.h"

#include <algorithm>

// Spins read the high-resolution clock on every look, which paces them without a system call.
namespace
{
constexpr int itemBits = 16;
constexpr std::uint32_t itemMask = (1u << itemBits) - 1u;
// A little below what a host gives its audio thread; where refused, workers run as normal threads.
constexpr int workerRealtimePriority = 7;

bool hasOpenItem (std::uint32_t claims) noexcept
{
    return (claims & itemMask) < (claims >> itemBits);
}
} // namespace

RenderWorkerPool::~RenderWorkerPool()
{
    numWorkers.store (0, std::memory_order_relaxed);
    stopping = true;
    for (auto& worker : workers)
        worker->wake.release();
    for (auto& worker : workers)
        worker->stopThread (-1);
}

void RenderWorkerPool::start (std::optional<int> wantedWorkers)
{
    const juce::ScopedLock scoped (startLock);
    const auto count =
        juce::jlimit (0, maxWorkers, wantedWorkers.value_or (juce::SystemStats::getNumCpus() - 1));
    while (numWorkers.load (std::memory_order_relaxed) == 0 && std::ssize (workers) < count)
    {
        auto& worker = workers.emplace_back (std::make_unique<Worker> (*this));
        if (!worker->startRealtimeThread (
                juce::Thread::RealtimeOptions {}.withPriority (workerRealtimePriority)))
            worker->startThread (juce::Thread::Priority::highest);
    }
    numWorkers.store (static_cast<int> (workers.size()), std::memory_order_release);
}

bool RenderWorkerPool::run (RenderJob& job, int numItems) noexcept
{
    const auto helpers = std::min (getNumWorkers(), numItems - 1);
    if (helpers <= 0 || numItems > maxItems)
        return false;
    const auto slot = std::ranges::find_if (
        slots, [] (Slot& candidate) { return !candidate.taken.exchange (true, std::memory_order_acquire); });
    if (slot == slots.end())
        return false;

    slot->job.store (&job, std::memory_order_relaxed);
    slot->unfinished.store (static_cast<std::uint32_t> (numItems), std::memory_order_relaxed);
    slot->claims.store (static_cast<std::uint32_t> (numItems) << itemBits, std::memory_order_seq_cst);
    jobs.fetch_add (1, std::memory_order_relaxed);

    // Whoever clears a sleeping worker's flag owns the one release that wakes it.
    auto toWake = helpers - idleSpinners.load (std::memory_order_seq_cst);
    for (auto& worker : workers)
        if (toWake > 0 && worker->asleep.load (std::memory_order_seq_cst) &&
            worker->asleep.exchange (false, std::memory_order_seq_cst))
        {
            worker->wake.release();
            wakeUps.fetch_add (1, std::memory_order_relaxed);
            --toWake;
        }

    renderFrom (*slot, true);
    waitForWorkers (*slot);
    slot->taken.store (false, std::memory_order_release);
    return true;
}

// A claim that finds the word exhausted changes nothing anybody reads, and the next run stores a
// fresh word. The job is read only after a successful claim, whose acquire sees the caller's store.
int RenderWorkerPool::renderFrom (Slot& slot, bool isCaller) noexcept
{
    for (auto rendered = 0;; ++rendered)
    {
        if (!hasOpenItem (slot.claims.load (std::memory_order_relaxed)))
            return rendered;
        const auto claimed = slot.claims.fetch_add (1, std::memory_order_acquire);
        if (!hasOpenItem (claimed))
            return rendered;

        slot.job.load (std::memory_order_relaxed)->renderItem (static_cast<int> (claimed & itemMask));
        // A worker's release orders its result before the countdown; whoever finishes the last
        // item of a run whose caller sleeps wakes it, exactly once.
        const auto order = isCaller ? std::memory_order_relaxed : std::memory_order_acq_rel;
        if (slot.unfinished.fetch_sub (1, order) == (waitingBit | 1u))
            slot.finished.release();
    }
}

void RenderWorkerPool::waitForWorkers (Slot& slot) noexcept
{
    const auto spinUntil =
        juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (callerSpinSeconds);
    while (slot.unfinished.load (std::memory_order_acquire) != 0 &&
           juce::Time::getHighResolutionTicks() < spinUntil)
    {
    }
    if (slot.unfinished.fetch_or (waitingBit, std::memory_order_acq_rel) != 0)
    {
        callerSleeps.fetch_add (1, std::memory_order_relaxed);
        slot.finished.acquire();
    }
    slot.unfinished.store (0, std::memory_order_relaxed);
}

// asleep is set before the slots are read, and a caller publishes before it reads asleep, all
// sequentially consistent: either the worker sees the run or the caller sees it asleep and wakes
// it. A worker that clears its own flag again sleeps only if a caller cleared it first.
void RenderWorkerPool::work (Worker& worker) noexcept
{
    while (!stopping.load (std::memory_order_acquire))
    {
        auto rendered = 0;
        for (auto& slot : slots)
            rendered += renderFrom (slot, false);
        if (rendered > 0 || spinForWork())
            continue;

        worker.asleep.store (true, std::memory_order_seq_cst);
        if ((!hasWork() && !stopping.load (std::memory_order_seq_cst)) ||
            !worker.asleep.exchange (false, std::memory_order_seq_cst))
            worker.wake.acquire();
    }
}

bool RenderWorkerPool::spinForWork() noexcept
{
    idleSpinners.fetch_add (1, std::memory_order_seq_cst);
    const auto since = juce::Time::getHighResolutionTicks();
    const auto until = since + juce::Time::secondsToHighResolutionTicks (idleSpinSeconds);
    auto time = since;
    auto found = false;
    for (; !found && time < until && !stopping.load (std::memory_order_relaxed);
         time = juce::Time::getHighResolutionTicks())
        found = hasWork();
    idleSpinTicks.fetch_add (time - since, std::memory_order_relaxed);
    idleSpinners.fetch_sub (1, std::memory_order_seq_cst);
    return found;
}

bool RenderWorkerPool::hasWork() const noexcept
{
    return std::ranges::any_of (slots, [] (const Slot& slot)
                                { return hasOpenItem (slot.claims.load (std::memory_order_seq_cst)); });
}

RenderWorkerPool::Statistics RenderWorkerPool::getStatistics() const noexcept
{
    return { jobs.load (std::memory_order_relaxed), wakeUps.load (std::memory_order_relaxed),
             callerSleeps.load (std::memory_order_relaxed),
             juce::Time::highResolutionTicksToSeconds (idleSpinTicks.load (std::memory_order_relaxed)) };
}
