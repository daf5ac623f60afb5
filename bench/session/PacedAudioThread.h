#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// One audio thread paced like a host's: every period it waits for the period to begin, as a
// host waits for its audio device, then renders one block, which must end before the next
// period begins. A block that ends later misses its deadline; the periods it overran are
// dropped, as a device drops the buffers nobody filled, and pacing resumes at the next period.
class PacedAudioThread : private juce::Thread
{
public:
    struct Settings
    {
        double periodSeconds = 0.0;
        int warmUpBlocks = 0;
        int measuredBlocks = 0;
        // Ask for the real-time scheduling a host gives its audio thread (may be refused).
        bool realtime = false;
    };

    struct Result
    {
        // Every measured block's time from its start to its end, in periods.
        std::vector<double> blockPeriods;
        // The latest a measured block started after its period began, in periods: how long the
        // scheduler kept the thread waiting, which a missed deadline may owe to other processes.
        double worstLateStart = 0.0;
        int missedDeadlines = 0;
        // Measured blocks that took longer than a period themselves: they would have missed their
        // deadline even had they started on time. The other misses owe it to a late start.
        int overruns = 0;
        // Processor time of the whole process over the measured periods.
        double cpuSeconds = 0.0;
        // Audio rendered in the measured blocks.
        double audioSeconds = 0.0;
        // The process's threads, counted right after the last measured block.
        int threads = 0;
        bool realtime = false;
    };

    // renderBlock renders one period for every instance; it runs on the paced thread only.
    PacedAudioThread (std::function<void()> renderBlock, const Settings& settings);
    ~PacedAudioThread() override;

    // Runs the warm-up and the measured blocks and returns when they are done.
    Result runToEnd();

private:
    void run() override;

    const std::function<void()> renderBlock;
    const Settings settings;
    Result result;
    // Signalled when the run is done. The caller blocks on it rather than in
    // waitForThreadToExit, which polls every 2 ms and would add its wake-ups to the figures.
    juce::WaitableEvent finished;
};
