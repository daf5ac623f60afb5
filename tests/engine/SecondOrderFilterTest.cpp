#include "engine/SecondOrderFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Bursts, ring-downs into silence and blocks of every length through low-pass and high-pass
// designs: the filter matches the framework's bit for bit, and whenever it says it is at rest,
// the framework turns the next block of +0 into +0 (which is what lets the output stage leave
// such a block as it is).
TEST (SecondOrderFilter, MatchesTheFrameworksFilterAndRestsOnlyWhereZerosComeOutAsPositiveZeros)
{
    using Coefficients = SecondOrderFilter::Coefficients;
    constexpr double sampleRate = 48000.0;
    constexpr float q = 0.6f;
    const Coefficients::Ptr designs[] = { Coefficients::makeLowPass (sampleRate, 22000.0f, q),
                                          Coefficients::makeLowPass (sampleRate, 300.0f, q),
                                          Coefficients::makeHighPass (sampleRate, 10.0f, q),
                                          Coefficients::makeHighPass (sampleRate, 4000.0f, q) };
    const int blockLengths[] = { 512, 1, 37, 256, 3, 128 };
    constexpr int rounds = 60;
    constexpr int roundsPerBurst = 30;

    for (const auto& design : designs)
    {
        SecondOrderFilter ours { design };
        juce::dsp::IIR::Filter<float> theirs { design };
        theirs.prepare ({ sampleRate, 512, 1 });
        juce::Random random { 3 };
        int restsSeen = 0;

        for (int round = 0; round < rounds; ++round)
        {
            // One loud round, then silence long enough for the filter to ring down to rest.
            const auto level = round % roundsPerBurst == 0 ? 2.0f : 0.0f;
            for (const auto length : blockLengths)
            {
                std::vector<float> input (static_cast<size_t> (length));
                for (auto& sample : input)
                    sample = level > 0.0f ? (random.nextFloat() * 2.0f - 1.0f) * level : 0.0f;
                auto expected = input;
                auto actual = input;
                const auto wasAtRest = ours.isAtRest();

                float* const channels[] = { expected.data() };
                juce::dsp::AudioBlock<float> block { channels, 1, expected.size() };
                theirs.process (juce::dsp::ProcessContextReplacing<float> { block });
                ours.process (actual.data(), length, true);
                ASSERT_EQ (std::memcmp (actual.data(), expected.data(), actual.size() * sizeof (float)), 0)
                    << "round " << round << ", block of " << length;

                if (wasAtRest && level == 0.0f)
                {
                    ++restsSeen;
                    const std::vector<float> positiveZeros (actual.size(), 0.0f);
                    ASSERT_EQ (
                        std::memcmp (expected.data(), positiveZeros.data(), actual.size() * sizeof (float)),
                        0);
                    ASSERT_TRUE (ours.isAtRest());
                }
            }
        }
        EXPECT_GT (restsSeen, 0);
    }
}
