#pragma once

#include <juce_core/juce_core.h>

// Decides, block by block, whether a block's grains are worth splitting over the render pool:
// the time the helping threads would save against the time the pool takes to answer, both
// measured as the blocks go. Work is counted in grain-samples: the samples every playing grain
// renders in the block, times the channels.
//
// Threads: the audio thread alone; nothing here allocates.
class RenderCostModel
{
public:
    // True when threads (the caller and its helpers) would finish work sooner than the caller
    // alone by more than minimumSavingSeconds. The caller works alone until the pool answers,
    // then the threads share the rest: the saving is (alone - answer) (1 - 1 / threads).
    bool pays (double work, int threads) noexcept;

    void renderedSerially (double work, juce::int64 ticks) noexcept;
    // answerTicks: from publishing the job until a worker claimed an item.
    void renderedInParallel (juce::int64 answerTicks) noexcept;

    // How long the caller alone takes for work, by what it measured (0 before it measured).
    juce::int64 ticksFor (double work) const noexcept
    {
        return static_cast<juce::int64> (work * ticksPerWork);
    }

    // Assumed until the pool has answered once; where it answers slower, the running estimate
    // drifts back towards this while the blocks stay serial, so a slow moment is not final.
    static constexpr double expectedAnswerSeconds = 50.0e-6;
    // About what a split block costs beyond its share of the work: a worker kept awake for the
    // next block (it spins from shortly before it), the ranges' set-up and two cores contending
    // for the delay memory.
    static constexpr double minimumSavingSeconds = 30.0e-6;

private:
    double ticksPerWork = 0.0;
    double answerTicks =
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (expectedAnswerSeconds));
};
