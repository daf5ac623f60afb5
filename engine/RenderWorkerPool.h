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

// The process's render threads: a few workers that render the items of the jobs that audio
// threads publish, beside those audio threads. One pool serves every instance of a process (the
// block chain holds it through a shared pointer), so instances add no threads of their own.
//
// Real-time rules: start() and release() run outside processing; start() may be called by
// several instances' preparations at once. run() takes a free job slot, publishes the job with
// atomics and wakes sleeping workers with a semaphore release (no mutex); it renders items
// itself and waits for a worker's item only for a bounded time before it renders that item
// itself: it never blocks on a lock, a condition variable or a descheduled worker. Several
// audio threads may run jobs at once; when every slot is taken a caller renders serially.
//
// After a job a worker spins only while jobs have been arriving within maxSpinSeconds of each
// other (else for a block's follow-up job, followUpSpinSeconds), then sleeps on its semaphore:
// an idle session costs no processor time. A worker woken
// ahead of a job (wakeHelpers) spins at most wakeSpinSeconds for it.
//
// Waking a sleeping worker costs the caller a system call and the worker tens of microseconds
// before it runs. While blocks keep announcing their jobs (wakeHelpers) at a steady pace, a
// worker that goes to sleep therefore sets itself an alarm shortly before the next announcement
// is due and spins from there until the job has had time to come: the caller then finds it
// awake and wakes nobody. Timed wake-ups come late, by a lag that depends on the machine (tens
// to hundreds of microseconds, more under virtualisation): each worker measures how late its
// alarms ring and sets the next one that much earlier, plus alarmMarginSeconds, allowing for
// at most maxAlarmLagSeconds. An alarm that finds no job lets the worker sleep without one until
// a caller wakes it.
class RenderWorkerPool
{
public:
    RenderWorkerPool();
    ~RenderWorkerPool();

    RenderWorkerPool (const RenderWorkerPool&) = delete;
    RenderWorkerPool& operator= (const RenderWorkerPool&) = delete;

    // Starts one worker per hardware thread beyond the caller's own (at most maxWorkers), unless
    // they run already.
    void start();
    int getNumWorkers() const noexcept { return numWorkers.load (std::memory_order_acquire); }
    // True while at least one worker is awake and free: a job published now wakes nobody.
    bool hasAwakeWorker() const noexcept { return spinningWorkers.load (std::memory_order_relaxed) > 0; }
    // True while at least one worker renders for nobody.
    bool hasIdleWorker() const noexcept
    {
        return busyWorkers.load (std::memory_order_relaxed) < getNumWorkers();
    }

    // Renders items 0 to numItems - 1 of job on the calling thread and the workers, and returns
    // once each item's result is in the lane job.laneOf names, with the high-resolution ticks the
    // pool took to answer (from publishing until a worker claimed an item; the whole run when
    // none did). A worker's claimed item that is not done takeOverAfterTicks after the caller
    // ran out of items of its own is rendered by the caller too. Returns nothing, having
    // rendered nothing, when there are no workers, no free slot, or a worker is still inside an
    // earlier run of job: the caller renders the block itself then.
    std::optional<juce::int64> run (RenderJob& job, int numItems, juce::int64 takeOverAfterTicks) noexcept;

    // Wakes up to count sleeping workers (fewer while others spin) ahead of a job that is on its
    // way: waking takes tens of microseconds, which the caller then spends on its own work. A
    // woken worker spins for at most wakeSpinSeconds waiting for the job, then sleeps again.
    void wakeHelpers (int count) noexcept;

    // Outside processing, before job's owner frees or resizes what its items read: waits until
    // no worker can still be inside job.
    void release (const RenderJob& job) const noexcept;

    // What the workers did since the pool started.
    struct Statistics
    {
        double spinSeconds = 0.0;
        juce::int64 jobs = 0;
        // Jobs a worker found while it spun, without being woken.
        juce::int64 jobsCaughtSpinning = 0;
        // Sleeping workers that callers woke.
        juce::int64 callerWakeUps = 0;
        juce::int64 takeOvers = 0;
    };
    Statistics getStatistics() const noexcept;

    static constexpr int maxWorkers = 15;
    static constexpr int numSlots = 4;
    static constexpr double maxSpinSeconds = 50.0e-6;
    static constexpr double wakeSpinSeconds = 200.0e-6;
    // After any job a worker spins at least this long: a block's next job (its output stage's
    // channels after its grains) follows within it.
    static constexpr double followUpSpinSeconds = 50.0e-6;
    // How long before an expected announcement a worker's alarm rings: at least the minimum, and
    // the margin beyond the lag its alarms showed. The most lag it allows for bounds its spin
    // before a block.
    static constexpr double minimumAnticipationSeconds = 150.0e-6;
    static constexpr double alarmMarginSeconds = 50.0e-6;
    static constexpr double maxAlarmLagSeconds = 1.0e-3;
    // The longest pause between announcements a worker plans an alarm for; beyond it the
    // announcements are not a block's pace.
    static constexpr double longestAnticipatedGapSeconds = 0.1;

private:
    class Worker;

    // One published job. job is set by its caller (seq_cst) and cleared once every item is
    // claimed, by whoever claimed the last one, or at the end of run() at the latest. pins counts
    // workers that may have read job and not yet raised its visitors.
    struct Slot
    {
        std::atomic<RenderJob*> job { nullptr };
        std::atomic<int> pins { 0 };
    };

    void stop();
    // A worker's pass over the slots; true if it rendered any item.
    bool visitJobs() noexcept;
    bool renderItems (Slot& slot, RenderJob& job) noexcept;
    static void retireOnceAllClaimed (Slot& slot, RenderJob& job) noexcept;
    bool hasWork() const noexcept;
    juce::int64 spinBudgetTicks() const noexcept;
    void noteJobArrival (juce::int64 now) noexcept;

    std::array<Slot, numSlots> slots;

    // Written by stop() outside processing, read by the workers between jobs and before sleeping.
    std::atomic<bool> stopping { false };
    // Workers spinning between jobs (they need no waking) and rendering an item.
    std::atomic<int> spinningWorkers { 0 };
    std::atomic<int> busyWorkers { 0 };

    // How long the pool stayed without a job between two, as a running mean in ticks, and when
    // the last job ended. Written by the callers, read by the workers: relaxed, measurements.
    std::atomic<juce::int64> idleGapTicks { std::numeric_limits<juce::int64>::max() };
    std::atomic<juce::int64> lastJobEnd { 0 };
    // When a caller last announced a job (wakeHelpers). Relaxed: a measurement.
    std::atomic<juce::int64> lastAnnouncement { 0 };

    // Relaxed counters for getStatistics.
    std::atomic<juce::int64> spinTicks { 0 };
    std::atomic<juce::int64> jobsRun { 0 };
    std::atomic<juce::int64> jobsCaughtSpinning { 0 };
    std::atomic<juce::int64> callerWakeUps { 0 };
    std::atomic<juce::int64> takeOvers { 0 };

    // Filled once by start() under startLock, then only read until stop(); numWorkers publishes
    // it (release in start(), acquire by callers), so a caller never sees a half-built list.
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> numWorkers { 0 };
    juce::CriticalSection startLock;
};
