/*
 * Runs the paced loop on a thread of its own. runToEnd starts that thread, with real-time
 * scheduling if asked for and granted and at the highest priority otherwise, then blocks until run
 * has rendered every warm-up and measured block and filled result. run sleeps to each period's
 * release time, times the render, records figures for measured blocks only, and moves the release
 * time past any periods an overrun swallowed.
 */
#include "bench/session/PacedAudioThread.h"

#include "tests/support/ProcessUsage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// A run takes as long as it was asked to.
constexpr int noTimeout = -1;
constexpr int realtimePriority = 8;
} // namespace

PacedAudioThread::PacedAudioThread (std::function<void()> render, const Settings& runSettings)
    : juce::Thread ("Session audio thread")
    , renderBlock (std::move (render))
    , settings (runSettings)
{
    // With room for every measured block reserved here, push_back on the paced thread does not
    // reallocate during the run.
    result.blockPeriods.reserve (static_cast<size_t> (settings.measuredBlocks));
}

PacedAudioThread::~PacedAudioThread()
{
    stopThread (noTimeout);
}

PacedAudioThread::Result PacedAudioThread::runToEnd()
{
    // Records what was granted rather than what was asked: a refused request falls back to an
    // ordinary thread and reports false.
    result.realtime = false;
    if (settings.realtime)
    {
        const auto periodMs = settings.periodSeconds * 1000.0;
        result.realtime = startRealtimeThread (
            juce::Thread::RealtimeOptions {}.withPriority (realtimePriority).withPeriodMs (periodMs));
    }
    if (!result.realtime)
        startThread (juce::Thread::Priority::highest);

    finished.wait (noTimeout);
    // finished is signalled as run's last step, so this wait only covers the thread's return.
    waitForThreadToExit (noTimeout);
    return result;
}

void PacedAudioThread::run()
{
    const auto period = std::chrono::duration_cast<Clock::duration> (Seconds (settings.periodSeconds));
    const auto totalBlocks = settings.warmUpBlocks + settings.measuredBlocks;
    auto release = Clock::now();
    auto cpuAtStart = 0.0;

    for (int block = 0; block < totalBlocks; ++block)
    {
        const auto measured = block >= settings.warmUpBlocks;
        std::this_thread::sleep_until (release);
        // Read at the start of the first measured period, so the measured span covers whole
        // periods, the workers' time between blocks included.
        if (block == settings.warmUpBlocks)
            cpuAtStart = ProcessUsage::cpuSeconds();

        const auto start = Clock::now();
        renderBlock();
        const auto end = Clock::now();

        const auto deadline = release + period;
        if (measured)
        {
            // A block of 5 ms in a 10 ms period records 0.5.
            result.blockPeriods.push_back (Seconds (end - start) / Seconds (period));
            result.worstLateStart =
                std::max (result.worstLateStart, Seconds (start - release) / Seconds (period));
            if (end > deadline)
                ++result.missedDeadlines;
            if (end - start > period)
                ++result.overruns;
        }

        // Example, 10 ms period: released at 0, a block ending at 25 ms gives overrun (25 - 10) /
        // 10 = 1 in whole periods, so release becomes 10 + 2 * 10 = 30. The periods from 10 to 30
        // are dropped.
        release = deadline;
        if (end > release)
        {
            const auto overrun = (end - release) / period;
            release += (overrun + 1) * period;
        }
    }

    // The measured span ends where the period after the last block begins.
    std::this_thread::sleep_until (release);
    result.cpuSeconds = ProcessUsage::cpuSeconds() - cpuAtStart;
    // Counts measured blocks only, never the warm-up, in step with cpuSeconds' span.
    result.audioSeconds = settings.measuredBlocks * Seconds (period).count();
    result.threads = ProcessUsage::threadCount();
    finished.signal();
}
