/*
 * Checks that LagrangeDelayLine reproduces the framework's third-order Lagrange delay line
 * exactly. Each case gives both lines the same maximum delay, then for every sample sets a clamped
 * delay (the framework's line directly, ours through a tap), pops a sample, compares the bits and
 * pushes back input plus feedback.
 */
#include "engine/LagrangeDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace
{
using FrameworkLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

struct DelayCase
{
    const char* name;
    int maxDelay;
    // Delay of sample i (the framework's line asserts it lies in [0, maxDelay]).
    float (*delayAt) (int i);
};

// Used the way the echo stage uses it: a new delay, a read and a write for every sample, the
// written value feeding back the read, over many turns of the buffer.
TEST (LagrangeDelayLine, MatchesTheFrameworksLineBitForBit)
{
    const DelayCase cases[] = {
        { "fixed fraction", 1000, [] (int) { return 437.25f; } },
        { "gliding across whole samples", 1000,
          [] (int i) { return 2.0f + static_cast<float> (i % 4000) * 0.2437f; } },
        { "below one sample", 64, [] (int i) { return static_cast<float> (i % 7) * 0.13f; } },
        { "up to the maximum", 300, [] (int i) { return 299.0f + static_cast<float> (i % 5) * 0.25f; } },
        { "smallest line", 0, [] (int i) { return static_cast<float> (i % 3) * 0.5f; } },
    };
    constexpr int numSamples = 20000;
    constexpr int resetAt = 12345;
    constexpr float feedback = 0.6f;

    for (const auto& c : cases)
    {
        FrameworkLine theirs;
        theirs.prepare ({ 48000.0, 512, 1 });
        theirs.setMaximumDelayInSamples (c.maxDelay);
        LagrangeDelayLine ours;
        ours.setMaximumDelayInSamples (c.maxDelay);
        // Our tap computation and buffer size depend on this maximum, so a mismatch here would
        // invalidate every later comparison.
        ASSERT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples()) << c.name;

        juce::Random random { 3 };
        for (int i = 0; i < numSamples; ++i)
        {
            // Resetting both mid-run, with the buffers full of fed-back signal, checks that reset
            // clears state the same way.
            if (i == resetAt)
            {
                theirs.reset();
                ours.reset();
            }
            // Clamping to the framework's reported maximum keeps formulas that overshoot inside
            // the range its line asserts.
            const auto delay =
                std::clamp (c.delayAt (i), 0.0f, static_cast<float> (theirs.getMaximumDelayInSamples()));
            theirs.setDelay (delay);
            // The tap depends only on the delay and our line's maximum.
            const auto tap = LagrangeDelayLine::tapFor (delay, ours.getMaximumDelayInSamples());

            const auto input = random.nextFloat() - 0.5f;
            const auto expected = theirs.popSample (0);
            const auto actual = ours.popSample (tap);
            // Comparing bit patterns catches last-bit rounding and signed-zero differences and
            // stops at the first diverging sample.
            ASSERT_EQ (std::bit_cast<std::uint32_t> (actual), std::bit_cast<std::uint32_t> (expected))
                << c.name << ", sample " << i;
            // Each line is fed its own output, so the feedback loop depends on the two outputs
            // staying identical.
            theirs.pushSample (0, (expected + input) * feedback);
            ours.pushSample ((actual + input) * feedback);
        }
    }
}
} // namespace
