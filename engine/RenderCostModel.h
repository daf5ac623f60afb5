#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>

// Decides, block by block, whether a block's grains are worth splitting over the render pool, and
// into how many time ranges. Work is counted in grain-samples (the samples every playing grain
// renders in the block, times the channels); blocks measure what it costs on either path.
//
// The decision, whole: only a block whose grains would keep the caller busy alone for at least
// minimumSplitSeconds may split, into ranges of about itemSeconds of work (at least one per thread,
// minimumRangeSamples long). It splits while split blocks have measured at most splitGain times the
// cost of serial ones. One block in exploreInterval tries the other path, so both measurements stay
// current; while blocks render serially, each try (which may wait for a worker slow to wake) comes
// twice as long after the last, up to one in longestExploreInterval. Waking a worker, its first claim
// and two cores sharing the memory cost differently on every machine: only measured blocks can tell.
//
// Threads: the audio thread alone; nothing here allocates.
class RenderCostModel
{
public:
    static constexpr double minimumSplitSeconds = 100.0e-6, itemSeconds = 60.0e-6, splitGain = 0.8;
    static constexpr int minimumRangeSamples = 64, exploreInterval = 64, longestExploreInterval = 1024;
    // Ranges of whole cache lines of floats, so threads never write the same line.
    static constexpr int rangeAlignment = 16;

    // The ranges' length, a multiple of rangeAlignment, or 0 to render the block serially.
    int rangeLengthFor (double work, int numSamples, int threads) noexcept
    {
        const auto alone =
            juce::Time::highResolutionTicksToSeconds (static_cast<juce::int64> (work * serial));
        if (threads < 2 || alone < minimumSplitSeconds)
            return 0;
        const auto splits = parallel < splitGain * serial;
        if (std::exchange (splitting, splits) != splits)
            blocks = 0, interval = exploreInterval;
        const auto explores = ++blocks >= interval;
        if (explores)
            blocks = 0, interval = splits ? exploreInterval : std::min (2 * interval, longestExploreInterval);
        if (splits == explores)
            return 0;
        const auto ranges = std::max (threads, static_cast<int> (alone / itemSeconds + 0.5));
        const auto wanted = (numSamples + ranges - 1) / ranges;
        const auto length =
            std::max (minimumRangeSamples, (wanted + rangeAlignment - 1) / rangeAlignment * rangeAlignment);
        return length < numSamples ? length : 0;
    }

    // Running means. Blocks of little work mostly time the clock. A serial block that took over
    // largestStep times the estimate was most likely interrupted and counts as that many times;
    // a split one counts in full, since a worker slow to run is what splitting costs.
    void rendered (double work, juce::int64 ticks, bool split) noexcept
    {
        constexpr double smoothing = 1.0 / 16.0, minimumWork = 1024.0, largestStep = 2.0;
        auto& ticksPerWork = split ? parallel : serial;
        if (work < minimumWork)
            return;
        const auto measured = static_cast<double> (ticks) / work;
        const auto counted = split ? measured : std::min (measured, largestStep * ticksPerWork);
        ticksPerWork += ticksPerWork == 0.0 ? measured : smoothing * (counted - ticksPerWork);
    }

private:
    double serial = 0.0, parallel = 0.0;
    int blocks = 0, interval = exploreInterval;
    bool splitting = false;
};
