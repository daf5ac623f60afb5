#include "engine/DynamicsChain.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr DynamicsChain::Settings settings { -1.0f, 10.0f, 140.0f, 60.0f, 0.5f, 120.0f };

// The same settings through the framework's compressor and limiter, block by block.
struct FrameworkDynamics
{
    FrameworkDynamics()
    {
        const juce::dsp::ProcessSpec spec { sampleRate, maxBlock, 1 };
        compressor.prepare (spec);
        compressor.setRatio (settings.compressorRatio);
        compressor.setThreshold (settings.compressorThresholdDb);
        compressor.setAttack (settings.compressorAttackMs);
        compressor.setRelease (settings.compressorReleaseMs);
        limiter.prepare (spec);
        limiter.setThreshold (settings.limiterThresholdDb);
        limiter.setRelease (settings.limiterReleaseMs);
    }

    void process (float* samples, int numSamples)
    {
        float* const channels[] = { samples };
        juce::dsp::AudioBlock<float> block { channels, 1, static_cast<size_t> (numSamples) };
        const juce::dsp::ProcessContextReplacing<float> context { block };
        compressor.process (context);
        limiter.process (context);
    }

    juce::dsp::Compressor<float> compressor;
    juce::dsp::Limiter<float> limiter;
};
} // namespace

// Silences (passed over once the chain is at rest, its envelopes falling as they would over
// the zeros), quiet passages, bursts far over every threshold and blocks of every length,
// including the limiter's makeup glide at the start: the one-pass chain matches the
// framework's processors.
TEST (DynamicsChain, MatchesTheFrameworksCompressorAndLimiterBitForBit)
{
    DynamicsChain chain;
    chain.prepare ({ sampleRate, maxBlock, 1 }, settings);
    FrameworkDynamics framework;

    juce::Random random { 5 };
    int passedSilences = 0;
    const int blockLengths[] = { 1, 17, 512, 64, 3, 511, 128 };
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round)
    {
        for (const auto length : blockLengths)
        {
            constexpr float levels[] = { 0.0f, 0.05f, 1.5f, 6.0f };
            const auto level = levels[round % 4];
            std::vector<float> ours (static_cast<size_t> (length));
            for (auto& sample : ours)
                sample = (random.nextFloat() * 2.0f - 1.0f) * level;
            auto theirs = ours;

            if (level == 0.0f && chain.isAtRest())
            {
                chain.passSilence (length);
                ++passedSilences;
            }
            else
            {
                chain.process (ours.data(), length);
            }
            framework.process (theirs.data(), length);
            ASSERT_EQ (std::memcmp (ours.data(), theirs.data(), ours.size() * sizeof (float)), 0)
                << "round " << round << ", block of " << length;
        }
    }
    EXPECT_GT (passedSilences, 0);
}
