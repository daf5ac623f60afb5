#include "engine/RenderWorkerPool.h"
#include "engine/RenderCostModel.h"
#include "tests/support/ProcessUsage.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{
juce::int64 ticksOf (double seconds)
{
    return juce::Time::secondsToHighResolutionTicks (seconds);
}

void busyFor (double seconds)
{
    const auto until = juce::Time::getHighResolutionTicks() + ticksOf (seconds);
    while (juce::Time::getHighResolutionTicks() < until)
    {
    }
}

// Records, per lane, which run last wrote each item, and how often each item was rendered.
class MarkingJob : public RenderJob
{
public:
    static constexpr int numItems = 8;

    void renderItem (int item, Lane lane) noexcept override
    {
        busyFor (itemSeconds);
        const auto index = static_cast<size_t> (item);
        (lane == Lane::worker ? workerLane : callerLane)[index] = run;
        renders[index].fetch_add (1, std::memory_order_relaxed);
        if (lane == Lane::worker)
            workerItems.fetch_add (1, std::memory_order_relaxed);
    }

    double itemSeconds = 20.0e-6;
    int run = 0;
    std::array<int, numItems> workerLane {};
    std::array<int, numItems> callerLane {};
    std::array<std::atomic<int>, numItems> renders {};
    std::atomic<int> workerItems { 0 };
};

// A host's audio thread: real-time, above the workers, and paced by a clock. It waits for
// each period busily, since a sleeping test thread would wake up too late, too irregularly.
class PacedCaller : public juce::Thread
{
public:
    explicit PacedCaller (RenderWorkerPool& renderPool)
        : juce::Thread ("Paced caller")
        , pool (renderPool)
    {
    }

    void run() override
    {
        auto release = std::chrono::steady_clock::now();
        for (int block = 0; block < learningBlocks + measuredBlocks; ++block)
        {
            if (block == learningBlocks)
                wakeUpsBefore = pool.getStatistics().callerWakeUps;
            release += period;
            while (std::chrono::steady_clock::now() < release)
            {
            }
            pool.wakeHelpers (pool.getNumWorkers());
            busyFor (50.0e-6); // what a block does before its grains
            ranAll = pool.run (job, MarkingJob::numItems, ticksOf (0.1)).has_value() && ranAll;
            pool.release (job);
        }
        measuredWakeUps = pool.getStatistics().callerWakeUps - wakeUpsBefore;
    }

    static constexpr std::chrono::milliseconds period { 4 };
    static constexpr int learningBlocks = 10;
    static constexpr int measuredBlocks = 50;
    RenderWorkerPool& pool;
    MarkingJob job;
    juce::int64 wakeUpsBefore = 0;
    juce::int64 measuredWakeUps = 0;
    bool ranAll = true;
};

// Two items, one for the caller and one for a worker: each thread waits in its item, without
// using the processor, until the other has started on its own (a worker may have preempted the
// caller that woke it). The caller's item then waits for the worker's to end, sleeps as long as
// a long item takes and measures what the whole process used meanwhile.
class LongCallerItemJob : public RenderJob
{
public:
    void renderItem (int, Lane lane) noexcept override
    {
        if (lane == Lane::worker)
        {
            waitFor (callerStarted);
            workerDone = true;
            return;
        }
        callerStarted = true;
        if (!waitFor (workerDone))
            return;
        const auto before = ProcessUsage::cpuSeconds();
        std::this_thread::sleep_for (callerItemTime);
        processSecondsMeanwhile = ProcessUsage::cpuSeconds() - before;
    }

    static constexpr std::chrono::milliseconds callerItemTime { 100 };
    std::optional<double> processSecondsMeanwhile;

private:
    static bool waitFor (const std::atomic<bool>& flag)
    {
        constexpr std::chrono::seconds patience { 2 };
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (!flag.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return flag.load();
    }

    std::atomic<bool> callerStarted { false };
    std::atomic<bool> workerDone { false };
};

// A job whose worker-lane items hold the worker until the test lets it go, and whose caller
// items take long enough for a worker to claim an item meanwhile.
class StuckWorkerJob : public RenderJob
{
public:
    void renderItem (int, Lane lane) noexcept override
    {
        if (lane == Lane::caller)
        {
            busyFor (callerItemSeconds);
            return;
        }
        workerInside = true;
        while (!letGo.load())
            std::this_thread::yield();
    }

    static constexpr double callerItemSeconds = 0.05;
    std::atomic<bool> workerInside { false };
    std::atomic<bool> letGo { false };
};
} // namespace

// Every item of every run is rendered exactly once, into the lane the pool names for it, and the
// workers take a share.
TEST (RenderWorkerPool, RendersEveryItemOnceIntoTheLaneItNames)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    MarkingJob job;
    constexpr int runs = 200;
    for (job.run = 1; job.run <= runs; ++job.run)
    {
        for (auto& count : job.renders)
            count = 0;
        const auto answer = pool.run (job, MarkingJob::numItems, ticksOf (0.1));
        ASSERT_TRUE (answer.has_value()) << "run " << job.run;
        for (int item = 0; item < MarkingJob::numItems; ++item)
        {
            const auto index = static_cast<size_t> (item);
            ASSERT_EQ (job.renders[index].load(), 1) << "run " << job.run << ", item " << item;
            const auto& lane = job.laneOf (item) == RenderJob::Lane::worker ? job.workerLane : job.callerLane;
            ASSERT_EQ (lane[index], job.run) << "run " << job.run << ", item " << item;
        }
        // A pool with free workers answers every job, and a finished job is free for the next run
        // once no worker that found it in its slot can still look into it.
        pool.release (job);
    }
    EXPECT_GT (job.workerItems.load(), 0);
    EXPECT_EQ (pool.getStatistics().jobs, runs);
    EXPECT_EQ (pool.getStatistics().takeOvers, 0);
}

// A worker descheduled (here: held) inside an item never holds the caller past the take-over
// bound: the caller renders the item itself into its own lane, and until the late worker has
// left, the job is not run on the pool again, so nothing the worker reads changes under it.
TEST (RenderWorkerPool, TheCallerTakesOverTheItemOfAWorkerThatDoesNotFinish)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    StuckWorkerJob job;
    constexpr int numItems = 2;
    const auto answer = pool.run (job, numItems, ticksOf (0.001));
    ASSERT_TRUE (answer.has_value());
    ASSERT_TRUE (job.workerInside.load())
        << "no worker claimed an item within " << StuckWorkerJob::callerItemSeconds << " s";
    EXPECT_EQ (job.laneOf (0), RenderJob::Lane::caller);
    EXPECT_EQ (job.laneOf (1), RenderJob::Lane::caller);
    EXPECT_EQ (pool.getStatistics().takeOvers, 1);

    EXPECT_FALSE (job.isIdle());
    EXPECT_FALSE (pool.run (job, numItems, ticksOf (0.001)).has_value());

    job.letGo = true;
    pool.release (job);
    EXPECT_TRUE (job.isIdle());
    job.letGo = false;
    job.workerInside = false;
    EXPECT_TRUE (pool.run (job, numItems, ticksOf (0.001)).has_value());
    job.letGo = true;
    pool.release (job);
}

// A worker that has rendered its item while the caller still renders the job's last one finds
// nothing left to claim: it spins within its budget, then sleeps, rather than keep a core busy
// until the caller is done.
TEST (RenderWorkerPool, AWorkerWithNothingLeftToClaimLetsGoOfItsCoreWhileTheCallerFinishes)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    // A run in which the two threads did not share the job (no worker came within the caller's
    // patience, or a worker claimed both items) is repeated.
    constexpr int attempts = 5;
    constexpr double neverTakeOver = 10.0;
    std::optional<double> processSeconds;
    for (int attempt = 0; attempt < attempts && !processSeconds.has_value(); ++attempt)
    {
        LongCallerItemJob job;
        ASSERT_TRUE (pool.run (job, 2, ticksOf (neverTakeOver)).has_value());
        pool.release (job);
        processSeconds = job.processSecondsMeanwhile;
    }
    if (!processSeconds.has_value())
        GTEST_SKIP() << "the caller and a worker never shared the job";

    // A worker looping over the finished job would use about the whole wait.
    const auto waitSeconds = std::chrono::duration<double> (LongCallerItemJob::callerItemTime).count();
    EXPECT_LT (*processSeconds, waitSeconds / 10.0);
}

// Blocks that announce their jobs at a steady pace find the worker awake: it set itself an alarm
// before going to sleep, so the callers rarely pay for waking it. Without the alarm every block
// here would wake it, since the pause between jobs is far longer than a worker spins.
TEST (RenderWorkerPool, WorkersWakeThemselvesForJobsAnnouncedAtASteadyPace)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    PacedCaller caller (pool);
    constexpr int aboveTheWorkers = 8;
    if (!caller.startRealtimeThread (juce::Thread::RealtimeOptions {}.withPriority (aboveTheWorkers)))
        GTEST_SKIP() << "real-time scheduling refused";
    ASSERT_TRUE (caller.waitForThreadToExit (10000));

    EXPECT_TRUE (caller.ranAll);
    EXPECT_LT (caller.measuredWakeUps, PacedCaller::measuredBlocks / 2);
}

// Splitting pays only for enough work: nothing before the caller has timed a serial block, then
// whatever saves more than the pool's answer time; a pool that answers slowly is avoided, and
// tried again once the estimate has drifted back.
TEST (RenderCostModel, SplitsOnlyWorkThatSavesMoreThanThePoolTakesToAnswer)
{
    constexpr double nanosecondsPerSample = 2.0;
    constexpr double measuredWork = 100000.0;
    constexpr int threads = 2;
    const auto ticksFor = [] (double work) { return ticksOf (work * nanosecondsPerSample * 1.0e-9); };

    RenderCostModel model;
    EXPECT_FALSE (model.pays (1.0e9, threads));

    model.renderedSerially (measuredWork, ticksFor (measuredWork));
    EXPECT_NEAR (static_cast<double> (model.ticksFor (measuredWork)),
                 static_cast<double> (ticksFor (measuredWork)), 1.0);
    EXPECT_TRUE (model.pays (131072.0, threads)); // "Density" 128, 512-sample blocks, stereo
    EXPECT_FALSE (model.pays (131072.0, 1));
    EXPECT_FALSE (model.pays (6144.0, threads)); // 12 voices, 256-sample blocks, stereo

    // A serial block the audio thread spent mostly descheduled says little about the grains.
    model.renderedSerially (6144.0, ticksOf (0.005));
    EXPECT_FALSE (model.pays (6144.0, threads));

    // The pool answers after 400 microseconds, again and again: the same block stays serial.
    for (int block = 0; block < 40; ++block)
        model.renderedInParallel (ticksOf (400.0e-6));
    EXPECT_FALSE (model.pays (131072.0, threads));

    auto refusals = 0;
    while (!model.pays (131072.0, threads) && refusals < 10000)
        ++refusals;
    EXPECT_GT (refusals, 10);
    EXPECT_LT (refusals, 10000);
}
