#include "engine/RenderWorkerPool.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace
{
// One polite spin: lets the sibling hyper-thread run and saves power, without a system call.
void relax() noexcept
{
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

juce::int64 now() noexcept
{
    return juce::Time::getHighResolutionTicks();
}

juce::int64 ticksOf (double seconds) noexcept
{
    return juce::Time::secondsToHighResolutionTicks (seconds);
}

// The workers help real-time audio threads, so they ask for real-time scheduling too, a little
// below what a host gives its audio thread; where that is refused they run as normal threads.
constexpr int workerRealtimePriority = 7;
// The running mean of the gap between jobs follows each new gap by this share.
constexpr double gapSmoothing = 1.0 / 8.0;
// The lag a worker allows for is the latest of its recent alarms: it follows a later one at
// once and forgets this share of itself per alarm, so a rare outlier fades within a hundred
// blocks or so.
constexpr double alarmLagForgetting = 1.0 / 64.0;
} // namespace

class RenderWorkerPool::Worker : public juce::Thread
{
public:
    explicit Worker (RenderWorkerPool& owner)
        : juce::Thread ("Nimbra: Render")
        , pool (owner)
    {
    }

    void launch()
    {
        if (!startRealtimeThread (juce::Thread::RealtimeOptions {}.withPriority (workerRealtimePriority)))
            startThread (juce::Thread::Priority::highest);
    }

    // Between jobs the worker spins for its budget, then sleeps. A worker woken for a job that
    // is on its way spins for the wake's budget instead.
    void run() override
    {
        auto spinningSince = std::optional<juce::int64> {};
        auto budget = juce::int64 {};
        while (!pool.stopping.load (std::memory_order_acquire))
        {
            const auto visited = now();
            if (pool.visitJobs())
            {
                if (!neededSinceSleep)
                    measureAnnouncementGap();
                neededSinceSleep = true;
                if (spinningSince.has_value())
                {
                    pool.jobsCaughtSpinning.fetch_add (1, std::memory_order_relaxed);
                    stopSpinning (*spinningSince, visited);
                }
                spinningSince = startSpinning();
                budget = pool.spinBudgetTicks();
            }
            else if (spinningSince.has_value() && visited - *spinningSince < budget)
            {
                relax();
            }
            else
            {
                if (spinningSince.has_value())
                    stopSpinning (*spinningSince, visited);
                spinningSince.reset();
                if (const auto wokenBudget = sleep())
                {
                    spinningSince = startSpinning();
                    budget = *wokenBudget;
                }
            }
        }
        if (spinningSince.has_value())
            stopSpinning (*spinningSince, now());
    }

    // Called by a caller after publishing a job: wakes this worker if it sleeps; true if it did.
    bool wakeIfAsleep() noexcept
    {
        if (asleep.load (std::memory_order_seq_cst) && asleep.exchange (false, std::memory_order_seq_cst))
        {
            wake.release();
            return true;
        }
        return false;
    }

    void wakeForStop() noexcept { wake.release(); }

private:
    juce::int64 startSpinning() noexcept
    {
        pool.spinningWorkers.fetch_add (1, std::memory_order_seq_cst);
        return now();
    }

    void stopSpinning (juce::int64 since, juce::int64 until) noexcept
    {
        pool.spinTicks.fetch_add (until - since, std::memory_order_relaxed);
        pool.spinningWorkers.fetch_sub (1, std::memory_order_seq_cst);
    }

    // The first job after a sleep belongs to a block that announced itself: the time from the
    // previous such announcement is the pace of the blocks that need this worker.
    void measureAnnouncementGap() noexcept
    {
        const auto latest = pool.lastAnnouncement.load (std::memory_order_relaxed);
        const auto gap = latest - lastNeedingAnnouncement;
        announcementGap =
            lastNeedingAnnouncement != 0 && gap > 0 && gap <= ticksOf (longestAnticipatedGapSeconds) ? gap
                                                                                                     : 0;
        lastNeedingAnnouncement = latest;
    }

    // When the next block's announcement is due: only after a sleep that ended in work, while
    // the announcements keep their pace.
    std::optional<juce::int64> expectedAnnouncement() noexcept
    {
        const auto paced = neededSinceSleep && announcementGap > 0;
        neededSinceSleep = false;
        if (!paced)
            return {};
        return lastNeedingAnnouncement + announcementGap;
    }

    void noteAlarmLateness (juce::int64 lateness) noexcept
    {
        const auto forgotten =
            alarmLag - static_cast<juce::int64> (alarmLagForgetting * static_cast<double> (alarmLag));
        alarmLag = std::min (std::max (lateness, forgotten), ticksOf (maxAlarmLagSeconds));
    }

    // asleep is written before the slots are read here, and a slot before asleep in run(), both
    // sequentially consistent: either this worker sees the new job, or the caller sees it asleep
    // and releases it. Whoever clears the flag owns the one release, so the semaphore never
    // holds more than the stop request's extra count. When a caller or the alarm woke it: how
    // long to spin for the job, which after an alarm lasts until wakeSpinSeconds past the
    // expected announcement.
    std::optional<juce::int64> sleep() noexcept
    {
        asleep.store (true, std::memory_order_seq_cst);
        if (pool.hasWork() || pool.stopping.load (std::memory_order_seq_cst))
            if (asleep.exchange (false, std::memory_order_seq_cst))
                return {};

        const auto wakeSpin = ticksOf (wakeSpinSeconds);
        const auto announcement = expectedAnnouncement();
        const auto anticipation =
            std::max (ticksOf (minimumAnticipationSeconds), alarmLag + ticksOf (alarmMarginSeconds));
        const auto alarm =
            announcement.has_value() ? std::optional (*announcement - anticipation) : std::nullopt;
        if (!alarm.has_value() || *alarm <= now())
        {
            wake.acquire();
            return wakeSpin;
        }

        const auto delay =
            std::chrono::duration<double> (juce::Time::highResolutionTicksToSeconds (*alarm - now()));
        const auto woken =
            wake.try_acquire_for (std::chrono::duration_cast<std::chrono::microseconds> (delay));
        const auto rang = now();
        // A caller that wakes the worker after the alarm was due found the alarm late by at least
        // that much, although it never rang.
        if (woken)
        {
            if (rang > *alarm)
                noteAlarmLateness (rang - *alarm);
            return wakeSpin;
        }

        noteAlarmLateness (rang - *alarm);
        if (!asleep.exchange (false, std::memory_order_seq_cst))
            wake.acquire(); // a caller cleared the flag first: its release is on the way
        return std::max (wakeSpin, *announcement + wakeSpin - rang);
    }

    RenderWorkerPool& pool;
    std::atomic<bool> asleep { false };
    std::counting_semaphore<> wake { 0 };
    // This worker's own view of the announcements' pace, in ticks.
    juce::int64 lastNeedingAnnouncement = 0;
    juce::int64 announcementGap = 0;
    bool neededSinceSleep = false;
    // How late this worker's alarms have been ringing, in ticks.
    juce::int64 alarmLag = 0;
};

RenderWorkerPool::RenderWorkerPool() = default;

RenderWorkerPool::~RenderWorkerPool()
{
    stop();
}

void RenderWorkerPool::start()
{
    const juce::ScopedLock scoped (startLock);
    if (!workers.empty())
        return;

    const auto wanted = juce::jlimit (0, maxWorkers, juce::SystemStats::getNumCpus() - 1);
    for (int i = 0; i < wanted; ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->launch();
    }
    numWorkers.store (wanted, std::memory_order_release);
}

void RenderWorkerPool::stop()
{
    numWorkers.store (0, std::memory_order_relaxed);
    if (workers.empty())
        return;

    stopping = true;
    for (auto& worker : workers)
        worker->wakeForStop();
    for (auto& worker : workers)
        worker->stopThread (-1);
    workers.clear();
}

std::optional<juce::int64> RenderWorkerPool::run (RenderJob& job, int numItems,
                                                  juce::int64 takeOverAfterTicks) noexcept
{
    const auto helpers = std::min (getNumWorkers(), numItems - 1);
    if (helpers <= 0 || numItems > RenderJob::maxItems || !job.isIdle())
        return {};

    Slot* slot = nullptr;
    for (auto& candidate : slots)
    {
        RenderJob* expected = nullptr;
        if (candidate.job.load (std::memory_order_relaxed) == nullptr &&
            candidate.job.compare_exchange_strong (expected, &job, std::memory_order_seq_cst))
        {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr)
        return {};

    const auto published = now();
    noteJobArrival (published);
    jobsRun.fetch_add (1, std::memory_order_relaxed);
    job.firstWorkerClaim.store (0, std::memory_order_relaxed);
    job.numItems.store (numItems, std::memory_order_relaxed);
    for (int item = 0; item < RenderJob::maxItems; ++item)
        job.items[static_cast<size_t> (item)].store (
            item < numItems ? RenderJob::open : RenderJob::callerClaimed, std::memory_order_seq_cst);

    wakeHelpers (helpers);

    // The caller takes items from the end, the workers from the start, so they rarely race for one.
    for (int item = numItems - 1; item >= 0; --item)
    {
        auto expected = static_cast<int> (RenderJob::open);
        if (!job.items[static_cast<size_t> (item)].compare_exchange_strong (
                expected, RenderJob::callerClaimed, std::memory_order_acq_rel, std::memory_order_relaxed))
            continue;
        retireOnceAllClaimed (*slot, job);
        job.renderItem (item, RenderJob::Lane::caller);
    }
    // Every item is claimed by now (the caller tried each), unless the slot went already.
    retireOnceAllClaimed (*slot, job);

    const auto takeOverAt = now() + takeOverAfterTicks;
    for (auto pending = true; pending;)
    {
        pending = false;
        for (int item = 0; item < numItems; ++item)
        {
            auto& state = job.items[static_cast<size_t> (item)];
            if (state.load (std::memory_order_acquire) != RenderJob::workerClaimed)
                continue;

            auto expected = static_cast<int> (RenderJob::workerClaimed);
            if (now() < takeOverAt)
                pending = true;
            else if (state.compare_exchange_strong (expected, RenderJob::callerClaimed,
                                                    std::memory_order_acq_rel, std::memory_order_acquire))
            {
                takeOvers.fetch_add (1, std::memory_order_relaxed);
                job.renderItem (item, RenderJob::Lane::caller);
            }
        }
        if (pending)
            relax();
    }

    const auto finished = now();
    lastJobEnd.store (finished, std::memory_order_relaxed);
    const auto firstClaim = job.firstWorkerClaim.load (std::memory_order_relaxed);
    return (firstClaim != 0 ? firstClaim : finished) - published;
}

void RenderWorkerPool::wakeHelpers (int count) noexcept
{
    lastAnnouncement.store (now(), std::memory_order_relaxed);
    auto toWake = std::min (count, getNumWorkers()) - spinningWorkers.load (std::memory_order_seq_cst);
    for (int i = 0; i < getNumWorkers() && toWake > 0; ++i)
        if (workers[static_cast<size_t> (i)]->wakeIfAsleep())
        {
            callerWakeUps.fetch_add (1, std::memory_order_relaxed);
            --toWake;
        }
}

void RenderWorkerPool::release (const RenderJob& job) const noexcept
{
    // run() leaves no job in a slot; a worker that read this one from a slot before it was
    // cleared holds a pin until it has raised the job's visitors or left.
    for (const auto& slot : slots)
        while (slot.pins.load (std::memory_order_acquire) != 0)
            std::this_thread::yield();
    while (!job.isIdle())
        std::this_thread::yield();
}

// Whoever claims a job's last open item clears its slot before rendering that item: the other
// threads then find nothing there, rather than looking at a job with nothing left for them for
// as long as the item takes. A compare-exchange, since the slot may hold another caller's job
// already. A claim is never undone, so an item seen claimed stays claimed; one seen open by a
// stale read only leaves the clearing to a later claim or to the end of run().
void RenderWorkerPool::retireOnceAllClaimed (Slot& slot, RenderJob& job) noexcept
{
    const auto count = std::min (job.numItems.load (std::memory_order_relaxed), RenderJob::maxItems);
    for (int item = 0; item < count; ++item)
        if (job.items[static_cast<size_t> (item)].load (std::memory_order_relaxed) == RenderJob::open)
            return;
    RenderJob* published = &job;
    slot.job.compare_exchange_strong (published, nullptr, std::memory_order_seq_cst);
}

bool RenderWorkerPool::visitJobs() noexcept
{
    auto ranAny = false;
    for (auto& slot : slots)
    {
        if (slot.job.load (std::memory_order_relaxed) == nullptr)
            continue;

        slot.pins.fetch_add (1, std::memory_order_seq_cst);
        if (auto* job = slot.job.load (std::memory_order_seq_cst))
        {
            job->visitors.fetch_add (1, std::memory_order_seq_cst);
            ranAny = renderItems (slot, *job) || ranAny;
            job->visitors.fetch_sub (1, std::memory_order_release);
        }
        slot.pins.fetch_sub (1, std::memory_order_release);
    }
    return ranAny;
}

bool RenderWorkerPool::renderItems (Slot& slot, RenderJob& job) noexcept
{
    auto ranAny = false;
    const auto count = std::min (job.numItems.load (std::memory_order_relaxed), RenderJob::maxItems);
    for (int item = 0; item < count; ++item)
    {
        auto& state = job.items[static_cast<size_t> (item)];
        auto expected = static_cast<int> (RenderJob::open);
        if (state.load (std::memory_order_relaxed) != RenderJob::open ||
            !state.compare_exchange_strong (expected, RenderJob::workerClaimed, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            continue;

        if (!ranAny)
        {
            busyWorkers.fetch_add (1, std::memory_order_relaxed);
            if (job.firstWorkerClaim.load (std::memory_order_relaxed) == 0)
                job.firstWorkerClaim.store (now(), std::memory_order_relaxed);
        }
        ranAny = true;
        retireOnceAllClaimed (slot, job);
        job.renderItem (item, RenderJob::Lane::worker);

        // Fails when the caller took the item over meanwhile: its result is the caller's then.
        expected = RenderJob::workerClaimed;
        state.compare_exchange_strong (expected, RenderJob::workerDone, std::memory_order_release,
                                       std::memory_order_relaxed);
    }
    if (ranAny)
        busyWorkers.fetch_sub (1, std::memory_order_relaxed);
    return ranAny;
}

bool RenderWorkerPool::hasWork() const noexcept
{
    for (const auto& slot : slots)
        if (slot.job.load (std::memory_order_seq_cst) != nullptr)
            return true;
    return false;
}

// Spinning pays only when the next job comes within the spin: while jobs have been arriving
// within maxSpinSeconds of each other (many instances' blocks in a row), a worker spins that
// long; otherwise it waits only for a follow-up job of the same block, then sleeps and is woken
// for the next job.
juce::int64 RenderWorkerPool::spinBudgetTicks() const noexcept
{
    const auto budget = ticksOf (maxSpinSeconds);
    return idleGapTicks.load (std::memory_order_relaxed) <= budget ? budget : ticksOf (followUpSpinSeconds);
}

void RenderWorkerPool::noteJobArrival (juce::int64 arrival) noexcept
{
    const auto ended = lastJobEnd.load (std::memory_order_relaxed);
    if (ended == 0)
        return;
    const auto gap = std::max<juce::int64> (0, arrival - ended);
    const auto mean = idleGapTicks.load (std::memory_order_relaxed);
    const auto smoothed =
        mean == std::numeric_limits<juce::int64>::max()
            ? gap
            : mean + static_cast<juce::int64> (gapSmoothing * static_cast<double> (gap - mean));
    idleGapTicks.store (smoothed, std::memory_order_relaxed);
}

RenderWorkerPool::Statistics RenderWorkerPool::getStatistics() const noexcept
{
    Statistics statistics;
    statistics.spinSeconds =
        juce::Time::highResolutionTicksToSeconds (spinTicks.load (std::memory_order_relaxed));
    statistics.jobs = jobsRun.load (std::memory_order_relaxed);
    statistics.jobsCaughtSpinning = jobsCaughtSpinning.load (std::memory_order_relaxed);
    statistics.callerWakeUps = callerWakeUps.load (std::memory_order_relaxed);
    statistics.takeOvers = takeOvers.load (std::memory_order_relaxed);
    return statistics;
}
