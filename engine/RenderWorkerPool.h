#pragma once

#include "engine/RenderPool.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <vector>

// A small pool of threads that runs one job's items in parallel with the audio thread. One pool
// serves every instance of a process (the block chain holds it through a shared pointer), so
// instances add no threads of their own.
//
// Real-time rules: start() and stop() allocate and run outside processing; start() may be called
// by several instances' preparations at once. run() publishes the job with atomics, wakes only
// the workers that went to sleep (a semaphore release, no mutex), takes items itself and then
// spins until the items the workers took are done; it never blocks on a lock or a condition
// variable. One job runs at a time: a caller that finds another caller's job running (another
// instance on another audio thread) runs its items alone. Items must be short and must not
// block either.
//
// Between jobs a worker spins for at most spinTimeMs, so back-to-back blocks find it awake,
// then sleeps on its semaphore: an idle plug-in costs no processor time.
class RenderWorkerPool : public RenderPool
{
public:
    RenderWorkerPool();
    ~RenderWorkerPool() override;

    RenderWorkerPool (const RenderWorkerPool&) = delete;
    RenderWorkerPool& operator= (const RenderWorkerPool&) = delete;

    // Starts one worker per hardware thread beyond the caller's own (at most maxWorkers), unless
    // they run already.
    void start();
    int getNumWorkers() const noexcept override { return numWorkers.load (std::memory_order_acquire); }

    static constexpr int maxWorkers = 15;
    static constexpr double spinTimeMs = 0.5;

protected:
    void run (Job job, const void* context, int numItems) noexcept override;

private:
    class Worker;

    void stop();
    // Takes and runs items of the current job until none is left; true if it ran any.
    bool work() noexcept;
    bool hasWork() const noexcept;

    // The claim word packs the job's item count (high half) and the next free item (low half),
    // so a claim made for a finished job can never be mistaken for an item of the next one.
    // Written by run() (seq_cst, see Worker::sleep), incremented by every thread that claims.
    static constexpr int countShift = 32;
    static constexpr std::uint64_t itemMask = 0xffffffffu;

    std::atomic<std::uint64_t> claims { 0 };
    // Incremented by whoever finished an item (acq_rel), read by run() with acquire: once it
    // reaches the count, every item's writes are visible to the caller.
    std::atomic<int> completed { 0 };
    // Written by run() before it publishes the claim word, read by a thread after a successful
    // claim: relaxed suffices, the claim word's store and the claim's acquire order them.
    std::atomic<Job> currentJob { nullptr };
    std::atomic<const void*> currentContext { nullptr };
    // Written by stop() outside processing, read by the workers between jobs and before sleeping.
    std::atomic<bool> stopping { false };
    // Taken by the caller whose job runs (acquire) and given back when it is done (release), so
    // the next caller's job sees the pool's words as the last one left them.
    std::atomic<bool> jobRunning { false };

    // Filled once by start() under startLock, then only read until stop(); numWorkers publishes
    // it (release in start(), acquire by callers), so a caller never sees a half-built list.
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> numWorkers { 0 };
    juce::CriticalSection startLock;
};
