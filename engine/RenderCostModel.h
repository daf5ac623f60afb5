#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

// Decides, block by block, whether a block's grains are worth splitting over the render pool, and
// into how many time ranges. Work is counted in grain-samples (the samples every playing grain
// renders in the block, times the channels); serial blocks measure what it costs.
//
// The decision, whole: a block splits when its grains would keep the caller busy alone for at
// least minimumSplitSeconds, since a sleeping worker takes tens of microseconds to wake. Its ranges
// then hold about itemSeconds of work each (at least one per thread, minimumRangeSamples long): the
// caller, which renders every range no worker claimed, waits for about one range at most, and
// setting every grain up again for each range stays a small part of the work.
//
// Threads: the audio thread alone; nothing here allocates.
class RenderCostModel
{
public:
    static constexpr double minimumSplitSeconds = 60.0e-6;
    static constexpr double itemSeconds = 25.0e-6;
    static constexpr int minimumRangeSamples = 32;
    // Ranges of whole cache lines of floats, so threads never write the same line.
    static constexpr int rangeAlignment = 16;

    // The ranges' length, a multiple of rangeAlignment, or 0 to render the block serially (also
    // before any serial block has been measured).
    int rangeLengthFor (double work, int numSamples, int threads) const noexcept
    {
        const auto alone =
            juce::Time::highResolutionTicksToSeconds (static_cast<juce::int64> (work * ticksPerWork));
        if (threads < 2 || alone < minimumSplitSeconds)
            return 0;
        const auto ranges = std::max (threads, static_cast<int> (alone / itemSeconds + 0.5));
        const auto wanted = (numSamples + ranges - 1) / ranges;
        const auto length =
            std::max (minimumRangeSamples, (wanted + rangeAlignment - 1) / rangeAlignment * rangeAlignment);
        return length < numSamples ? length : 0;
    }

    // A running mean. Blocks of little work mostly time the clock; a block that took over
    // largestStep times the estimate was most likely interrupted, and counts as that many times.
    void renderedSerially (double work, juce::int64 ticks) noexcept
    {
        constexpr double smoothing = 1.0 / 16.0, minimumWork = 1024.0, largestStep = 2.0;
        if (work < minimumWork)
            return;
        const auto measured = static_cast<double> (ticks) / work;
        ticksPerWork += ticksPerWork == 0.0
                            ? measured
                            : smoothing * (std::min (measured, largestStep * ticksPerWork) - ticksPerWork);
    }

private:
    double ticksPerWork = 0.0;
};
