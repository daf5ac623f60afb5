#pragma once

#include "engine/RenderJob.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <vector>

// The process's render threads: a plain fork-join over a job's items, shared by every instance of
// a process (the block chain holds it through a shared pointer), so instances add no threads.
//
// The protocol, whole:
// - run() takes a free slot, stores the job there, publishes the run with one store of the slot's
//   claim word (item count, next item) and wakes as many sleeping workers as the items can use
//   beside its own thread, fewer while workers spin idle.
// - Every thread claims items with a fetch-add on the claim word, so each item goes to exactly
//   one thread; the caller renders what it claims, which is every item no worker claimed.
// - Each finished item counts the slot's unfinished items down. The caller then waits for the
//   workers' items: it spins for callerSpinSeconds, then marks itself waiting and sleeps on the
//   slot's semaphore, which the thread that finishes the last item releases.
// - A worker with nothing to claim spins for idleSpinSeconds, then sleeps on its own semaphore
//   until a caller wakes it. Nothing wakes on a timer: an idle pool costs nothing.
// A late worker finds only an exhausted claim word, so a job is free again once run() returns.
//
// Real-time rules: start() (from several preparations at once) and the destructor run outside
// processing. run() allocates nothing, takes no lock and waits only for items workers render.
class RenderWorkerPool
{
public:
    ~RenderWorkerPool();

    // Starts the given number of workers (by default one per hardware thread beyond the caller's
    // own), at most maxWorkers, unless workers run already.
    void start (std::optional<int> wantedWorkers = {});
    int getNumWorkers() const noexcept { return numWorkers.load (std::memory_order_acquire); }

    // Renders items 0 to numItems - 1 of job on the calling thread and the workers and returns once
    // all are done; false, having rendered nothing, when there is nobody to share with, numItems is
    // out of range or every slot is taken: the caller renders the block itself then.
    bool run (RenderJob& job, int numItems) noexcept;

    // For benchmarks and tests: jobs run, sleeping workers woken, callers' sleeps, idle spinning.
    struct Statistics
    {
        juce::int64 jobs = 0, wakeUps = 0, callerSleeps = 0;
        double idleSpinSeconds = 0.0;
    };
    Statistics getStatistics() const noexcept;

    static constexpr int maxWorkers = 15, maxItems = 256;
    static constexpr double idleSpinSeconds = 30.0e-6, callerSpinSeconds = 30.0e-6;

private:
    struct Worker : juce::Thread
    {
        explicit Worker (RenderWorkerPool& owner)
            : juce::Thread ("Nimbra: Render")
            , pool (owner)
        {
        }
        void run() override { pool.work (*this); }

        RenderWorkerPool& pool;
        std::atomic<bool> asleep { false };
        std::counting_semaphore<> wake { 0 };
    };
    struct alignas (64) Slot
    {
        // (item count << 16) | next item; next runs past the count by at most the threads.
        std::atomic<std::uint32_t> claims { 0 };
        // Items not yet rendered, with waitingBit while the caller sleeps on finished.
        std::atomic<std::uint32_t> unfinished { 0 };
        std::atomic<RenderJob*> job { nullptr };
        std::atomic<bool> taken { false };
        std::binary_semaphore finished { 0 };
    };
    static constexpr std::uint32_t waitingBit = 1u << 31;
    static constexpr int numSlots = 4;

    // Claims and renders items of one slot's run until none is left; how many it rendered.
    static int renderFrom (Slot& slot, bool isCaller) noexcept;
    void waitForWorkers (Slot& slot) noexcept;
    // A worker's loop, and its idle spin: true if work came meanwhile.
    void work (Worker& worker) noexcept;
    bool spinForWork() noexcept;
    bool hasWork() const noexcept;

    std::array<Slot, numSlots> slots;
    std::atomic<bool> stopping { false };
    // Workers awake with nothing to render: a run finds them without waking anybody.
    std::atomic<int> idleSpinners { 0 };
    std::atomic<juce::int64> jobs { 0 }, wakeUps { 0 }, callerSleeps { 0 }, idleSpinTicks { 0 };
    // Filled once by start() under startLock, then only read until destruction; numWorkers
    // publishes it (release in start(), acquire by callers).
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> numWorkers { 0 };
    juce::CriticalSection startLock;
};
