#include "engine/WetOutputStage.h"
#include "engine/RenderWorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 512;
constexpr int stereo = 2;

// A host's audio thread: real-time, above the render workers, so a spinning worker never keeps
// it off its core.
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (std::function<void()> toRun)
        : juce::Thread ("Audio thread")
        , body (std::move (toRun))
    {
    }

    void run() override { body(); }

    bool runToEnd()
    {
        constexpr int aboveTheWorkers = 8;
        if (!startRealtimeThread (juce::Thread::RealtimeOptions {}.withPriority (aboveTheWorkers)))
            return false;
        return waitForThreadToExit (-1);
    }

private:
    std::function<void()> body;
};

// Wakes the workers and waits, a bounded while, until one is up; false if none came. It sleeps
// between looks instead of spinning: a spinning real-time thread would keep a worker of lower
// priority off the core it needs whenever the other core is busy too (other tests run beside
// this one). A woken worker spins for a while before it sleeps again, so it is still up when
// the block follows.
bool awakeWorkerIn (RenderWorkerPool& pool)
{
    constexpr double patienceSeconds = 1.0;
    constexpr int looksPerWake = 50;
    const auto until =
        juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (patienceSeconds);
    while (juce::Time::getHighResolutionTicks() < until)
    {
        pool.wakeHelpers (pool.getNumWorkers());
        for (int look = 0; look < looksPerWake; ++look)
        {
            if (pool.hasAwakeWorker())
                return true;
            std::this_thread::sleep_for (std::chrono::microseconds (20));
        }
    }
    return false;
}
} // namespace

// With a worker awake the channels run side by side, each worker on its own copy of a channel;
// through gliding cutoffs, hard compression and blocks of many lengths that gives the output
// (and leaves the state) of one channel after the other, bit for bit.
TEST (WetOutputStage, ChannelsOnThePoolGiveTheSerialOutputBitForBit)
{
    RenderWorkerPool pool;
    pool.start();
    if (pool.getNumWorkers() == 0)
        GTEST_SKIP() << "one hardware thread: no workers to share with";

    const juce::ScopedNoDenormals noDenormals;
    const juce::dsp::ProcessSpec spec { sampleRate, maxBlockSize, stereo };
    WetOutputStage serial { pool };
    WetOutputStage parallel { pool };
    serial.prepare (spec, static_cast<int> (sampleRate));
    parallel.prepare (spec, static_cast<int> (sampleRate));

    const int blockLengths[] = { 512, 128, 300, 64, 511, 256 };
    constexpr int rounds = 12;
    constexpr int glideFromRound = 4;
    juce::Random random { 11 };
    juce::AudioBuffer<float> expected (stereo, maxBlockSize);
    juce::AudioBuffer<float> actual (stereo, maxBlockSize);
    const auto jobsBefore = pool.getStatistics().jobs;
    std::string mismatch;

    AudioThread audioThread (
        [&]
        {
            for (int round = 0; round < rounds && mismatch.empty(); ++round)
            {
                for (const auto length : blockLengths)
                {
                    const auto lowPassHz = round < glideFromRound ? 22000.0f : 900.0f;
                    const auto highPassHz = round < glideFromRound ? 10.0f : 200.0f;
                    serial.glide (lowPassHz, highPassHz, length);
                    parallel.glide (lowPassHz, highPassHz, length);

                    // Loud enough for the compressor and both limiter stages to work.
                    for (int channel = 0; channel < stereo; ++channel)
                        for (int i = 0; i < length; ++i)
                            expected.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 4.0f);
                    actual.makeCopyOf (expected, true);

                    const auto size = static_cast<size_t> (length);
                    serial.process (juce::dsp::AudioBlock<float> (expected).getSubBlock (0, size), false);
                    awakeWorkerIn (pool);
                    parallel.process (juce::dsp::AudioBlock<float> (actual).getSubBlock (0, size), true);

                    for (int channel = 0; channel < stereo; ++channel)
                        if (mismatch.empty() &&
                            std::memcmp (actual.getReadPointer (channel), expected.getReadPointer (channel),
                                         size * sizeof (float)) != 0)
                            mismatch = "round " + std::to_string (round) + ", block of " +
                                       std::to_string (length) + ", channel " + std::to_string (channel);
                }
            }
        });
    if (!audioThread.runToEnd())
        GTEST_SKIP() << "real-time scheduling refused";

    EXPECT_EQ (mismatch, "");

    // The blocks long enough to split did go to the pool.
    EXPECT_GT (pool.getStatistics().jobs, jobsBefore);
}
