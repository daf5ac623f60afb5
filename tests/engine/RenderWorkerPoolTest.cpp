#include "engine/RenderWorkerPool.h"
#include "engine/RenderCostModel.h"
#include "tests/support/ProcessUsage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace
{
void busyFor (double seconds)
{
    const auto until =
        juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (seconds);
    while (juce::Time::getHighResolutionTicks() < until)
    {
    }
}

// Records how often each item of the current run was rendered, and whether a worker rendered it.
// A worker's items take longer than the caller's, so a caller that returned without waiting for
// them would find them unfinished.
class CountingJob : public RenderJob
{
public:
    static constexpr int numItems = 8;

    void renderItem (int item) noexcept override
    {
        const auto onWorker = std::this_thread::get_id() != caller;
        busyFor (onWorker ? workerItemSeconds : callerItemSeconds);
        const auto index = static_cast<size_t> (item);
        renders[index].fetch_add (1, std::memory_order_relaxed);
        finishedRun[index] = run;
        if (onWorker)
            workerItems.fetch_add (1, std::memory_order_relaxed);
    }

    static constexpr double callerItemSeconds = 20.0e-6;
    static constexpr double workerItemSeconds = 200.0e-6;
    std::thread::id caller;
    int run = 0;
    std::array<std::atomic<int>, numItems> renders {};
    std::array<int, numItems> finishedRun {};
    std::atomic<int> workerItems { 0 };
};

// The caller's items wait, without using the processor, until a worker has started on one; a
// worker's item then sleeps for workerItemTime.
class SleepingWorkerJob : public RenderJob
{
public:
    void renderItem (int) noexcept override
    {
        if (std::this_thread::get_id() != caller)
        {
            workerStarted = true;
            std::this_thread::sleep_for (workerItemTime);
            workerFinished = true;
            return;
        }
        constexpr std::chrono::seconds patience { 2 };
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (!workerStarted.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    static constexpr std::chrono::milliseconds workerItemTime { 100 };
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> workerStarted { false };
    std::atomic<bool> workerFinished { false };
};

class NothingJob : public RenderJob
{
public:
    void renderItem (int) noexcept override {}
};
} // namespace

// Two audio threads run jobs on the pool at once: every item of every run is rendered exactly
// once and is finished when run returns, and the workers take a share.
TEST (RenderWorkerPool, RendersEveryItemOnceBeforeRunReturnsForCallersAtOnce)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    constexpr int runs = 200;
    constexpr int callers = 2;
    std::array<CountingJob, callers> jobs;
    std::array<std::string, callers> failures;
    std::array<std::thread, callers> threads;
    for (size_t c = 0; c < callers; ++c)
    {
        threads[c] = std::thread (
            [&job = jobs[c], &failure = failures[c], &pool]
            {
                job.caller = std::this_thread::get_id();
                for (job.run = 1; job.run <= runs && failure.empty(); ++job.run)
                {
                    for (auto& count : job.renders)
                        count = 0;
                    if (!pool.run (job, CountingJob::numItems))
                        failure = "run " + std::to_string (job.run) + " refused";
                    for (size_t item = 0; item < CountingJob::numItems && failure.empty(); ++item)
                        if (job.renders[item].load() != 1 || job.finishedRun[item] != job.run)
                            failure = "run " + std::to_string (job.run) + ", item " + std::to_string (item) +
                                      ": rendered " + std::to_string (job.renders[item].load()) +
                                      " times, last in run " + std::to_string (job.finishedRun[item]);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();

    for (size_t c = 0; c < callers; ++c)
        EXPECT_EQ (failures[c], "") << "caller " << c;
    EXPECT_GT (jobs[0].workerItems.load() + jobs[1].workerItems.load(), 0);
    EXPECT_EQ (pool.getStatistics().jobs, runs * callers);
}

// The caller waits for a worker's long item asleep, not spinning or yielding in a loop, and
// returns only once that item is done.
TEST (RenderWorkerPool, TheCallerSleepsWhileAWorkerFinishesItsItem)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    SleepingWorkerJob job;
    const auto before = ProcessUsage::cpuSeconds();
    ASSERT_TRUE (pool.run (job, 2));
    const auto used = ProcessUsage::cpuSeconds() - before;

    ASSERT_TRUE (job.workerStarted.load()) << "no worker came within the caller's patience";
    EXPECT_TRUE (job.workerFinished.load());
    EXPECT_EQ (pool.getStatistics().callerSleeps, 1);
    const auto waitSeconds = std::chrono::duration<double> (SleepingWorkerJob::workerItemTime).count();
    EXPECT_LT (used, waitSeconds / 10.0);
}

// A job of two items wakes one worker, however many sleep; and between jobs that come rarely the
// workers sleep, so an idle pool uses next to no processor time.
TEST (RenderWorkerPool, WakesOnlyTheWorkersAJobCanUseAndSleepsWhenIdle)
{
    constexpr int workers = 4;
    RenderWorkerPool pool;
    pool.start (workers);
    ASSERT_EQ (pool.getNumWorkers(), workers);

    NothingJob job;
    constexpr int runs = 50;
    constexpr auto pause = std::chrono::milliseconds (2);
    for (int run = 0; run < runs; ++run)
    {
        ASSERT_TRUE (pool.run (job, 2));
        std::this_thread::sleep_for (pause);
    }
    EXPECT_LE (pool.getStatistics().wakeUps, runs);

    constexpr auto idle = std::chrono::milliseconds (200);
    const auto before = ProcessUsage::cpuSeconds();
    std::this_thread::sleep_for (idle);
    EXPECT_LT (ProcessUsage::cpuSeconds() - before, std::chrono::duration<double> (idle).count() / 20.0);
}

// A block splits only once a serial block has shown what its grains cost, and only when they
// would take the caller long enough alone; then into ranges of whole cache lines, at least one per
// thread, small enough that waiting for one stays short. It goes on splitting only while split
// blocks come out cheaper, trying the other path one block in exploreInterval.
TEST (RenderCostModel, SplitsLongBlocksIntoAlignedRangesWhileSplittingPays)
{
    constexpr double nanosecondsPerSample = 2.0;
    const auto ticksFor = [] (double work, double factor = 1.0)
    { return juce::Time::secondsToHighResolutionTicks (work * factor * nanosecondsPerSample * 1.0e-9); };
    constexpr int threads = 2;
    constexpr double heavy = 131072.0; // "Density" 128, 512-sample blocks, stereo

    RenderCostModel model;
    EXPECT_EQ (model.rangeLengthFor (1.0e9, 512, threads), 0);
    model.rendered (100000.0, ticksFor (100000.0), false);

    struct Case
    {
        const char* name;
        double work;
        int numSamples;
        int threads;
        bool splits;
    };
    const Case cases[] = {
        { "12 voices, 256 samples, stereo", 6144.0, 256, threads, false },
        { "12 voices, 4096 samples, stereo", 98304.0, 4096, threads, true },
        { "128 voices, 256 samples, stereo", 65536.0, 256, threads, true },
        { "128 voices, 512 samples, stereo", heavy, 512, threads, true },
        { "128 voices, 512 samples, one thread", heavy, 512, 1, false },
        { "a block of one shortest range", heavy, RenderCostModel::minimumRangeSamples, threads, false },
    };
    for (const auto& c : cases)
    {
        const auto length = model.rangeLengthFor (c.work, c.numSamples, c.threads);
        EXPECT_EQ (length > 0, c.splits) << c.name;
        if (length == 0)
            continue;
        const auto ranges = (c.numSamples + length - 1) / length;
        const auto rangeSeconds = c.work * nanosecondsPerSample * 1.0e-9 / ranges;
        EXPECT_EQ (length % RenderCostModel::rangeAlignment, 0) << c.name;
        EXPECT_GE (length, RenderCostModel::minimumRangeSamples) << c.name;
        EXPECT_GE (ranges, c.threads) << c.name;
        EXPECT_LE (rangeSeconds, 2.0 * RenderCostModel::itemSeconds) << c.name;
    }

    // Split blocks that cost more than serial ones stop the splitting but for a try now and then,
    // each twice as long after the last, up to the longest interval, since a try may wait for a
    // worker slow to wake. Once they cost less, splitting resumes but for one serial block in
    // exploreInterval, which keeps the serial cost current.
    constexpr auto shortest = RenderCostModel::exploreInterval;
    constexpr auto longest = RenderCostModel::longestExploreInterval;
    for (const auto& [factor, splitsExpected] : { std::pair { 1.5, false }, std::pair { 0.5, true } })
    {
        for (int block = 0; block < 32 * shortest; ++block)
            model.rendered (heavy, ticksFor (heavy, factor), true);
        std::vector<int> tries;
        for (int block = 1; block <= 4 * longest; ++block)
            if ((model.rangeLengthFor (heavy, 512, threads) > 0) != splitsExpected)
                tries.push_back (block);
        std::vector<int> expectedTries;
        for (int interval = shortest, at = interval; at <= 4 * longest;
             interval = splitsExpected ? shortest : std::min (2 * interval, longest), at += interval)
            expectedTries.push_back (at);
        EXPECT_EQ (tries, expectedTries) << "split blocks at " << factor;
    }

    // A serial block the audio thread spent mostly descheduled says little about the grains.
    model.rendered (6144.0, juce::Time::secondsToHighResolutionTicks (0.005), false);
    EXPECT_EQ (model.rangeLengthFor (6144.0, 256, threads), 0);

    // A split block that waited long for a worker is what splitting cost: it counts in full and
    // stops the splitting, where a serial block as slow only counts as twice the estimate.
    for (const auto split : { false, true })
    {
        RenderCostModel fresh;
        fresh.rendered (heavy, ticksFor (heavy), false);
        fresh.rendered (heavy, ticksFor (heavy, 0.5), true);
        ASSERT_GT (fresh.rangeLengthFor (heavy, 512, threads), 0);
        fresh.rendered (heavy, ticksFor (heavy, 20.0), split);
        EXPECT_EQ (fresh.rangeLengthFor (heavy, 512, threads) > 0, !split) << (split ? "split" : "serial");
    }
}
