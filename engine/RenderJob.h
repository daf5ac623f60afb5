#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// One caller's block of work for the render pool, split into items that any thread may render.
//
// The pool's workers render into the workers' lane, the caller into its own, so that results
// never depend on who rendered: the caller may take over an item a descheduled worker claimed
// and finish the block without it, and the late worker then writes only into a lane the caller
// no longer reads. The owner leaves whatever the items read unchanged until isIdle() says no
// worker is still inside an item (RenderWorkerPool::run checks it), and waits for that with
// RenderWorkerPool::release before it frees or resizes any of it.
//
// Threads: renderItem runs on the caller's thread and on the pool's workers at once, for
// different items. Everything else here belongs to the pool's protocol.
class RenderJob
{
public:
    static constexpr int maxItems = 32;

    enum class Lane
    {
        worker,
        caller
    };

    RenderJob()
    {
        // Closed until a run opens them: a worker that finds the job before its first run
        // claims nothing.
        for (auto& item : items)
            item.store (callerClaimed, std::memory_order_relaxed);
    }
    virtual ~RenderJob() = default;
    RenderJob (const RenderJob&) = delete;
    RenderJob& operator= (const RenderJob&) = delete;

    // Renders one item into one lane. Must not block, allocate or throw.
    virtual void renderItem (int item, Lane lane) noexcept = 0;

    // After RenderWorkerPool::run returned true: the lane that holds the item's result.
    Lane laneOf (int item) const noexcept
    {
        return items[static_cast<size_t> (item)].load (std::memory_order_relaxed) == workerDone
                   ? Lane::worker
                   : Lane::caller;
    }

    // True when no worker is inside an item (or about to claim one) of this job.
    bool isIdle() const noexcept { return visitors.load (std::memory_order_acquire) == 0; }

protected:
    // For renderItem on a worker: false once the caller has taken the item over, so a late
    // worker can stop early. Relaxed: it only cuts wasted work short.
    bool isStillWorkersItem (int item) const noexcept
    {
        return items[static_cast<size_t> (item)].load (std::memory_order_relaxed) == workerClaimed;
    }

private:
    friend class RenderWorkerPool;

    // An item's state: open, then claimed by a worker or by the caller; a worker's item is done
    // when its claim turns into workerDone, unless the caller took it over first.
    enum ItemState : int
    {
        open,
        workerClaimed,
        callerClaimed,
        workerDone
    };

    // Each written by the caller before it publishes the job and by whoever claims, finishes or
    // takes over the item: a successful claim (acquire) sees everything the caller wrote before
    // it opened the item (release), and the caller sees a worker's result once it reads
    // workerDone (acquire after the worker's release).
    std::array<std::atomic<int>, maxItems> items {};
    // Written by the caller before it publishes the job (relaxed: the items' release orders it).
    std::atomic<int> numItems { 0 };
    // Workers inside the job or about to claim: raised before the first claim, lowered (release)
    // after the last item's result is written.
    std::atomic<int> visitors { 0 };
    // When the first worker claimed an item of the current run (0: none yet), in high-resolution
    // ticks: how long the pool took to answer. Relaxed: a measurement.
    std::atomic<juce::int64> firstWorkerClaim { 0 };
};
