#include "engine/WetOutputStage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The stage runs channels two at a time in one pass and an odd one on its own: at every channel
// count, each channel must come out exactly as it does through a stage that holds it alone.
// Every channel gets a signal of its own (levels from quiet to far over the limiter's threshold,
// so every compressor works), the cutoffs glide and turn mid-way, and blocks have odd lengths,
// so snaps fall inside blocks.
TEST (WetOutputStage, EveryChannelComesOutAsItDoesAlone)
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 512;
    constexpr int numSamples = 8192;
    const int blockLengths[] = { 512, 1, 37, 300, 64, 5 };
    const float levels[] = { 0.05f, 3.0f, 0.8f, 12.0f, 0.3f };

    const auto render = [&] (size_t firstChannel, size_t numChannels)
    {
        const juce::ScopedNoDenormals noDenormals;
        WetOutputStage stage;
        stage.prepare ({ sampleRate, maxBlock, static_cast<juce::uint32> (numChannels) },
                       static_cast<int> (sampleRate));
        juce::AudioBuffer<float> signal (static_cast<int> (numChannels), numSamples);
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto source = firstChannel + channel;
            juce::Random random { static_cast<juce::int64> (source) + 1 };
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (static_cast<int> (channel), i,
                                  levels[source] * (2.0f * random.nextFloat() - 1.0f));
        }

        juce::dsp::AudioBlock<float> whole (signal);
        size_t block = 0;
        for (int start = 0; start < numSamples; ++block)
        {
            const auto length = std::min (blockLengths[block % std::size (blockLengths)], numSamples - start);
            if (start < numSamples / 2)
                stage.setTargets (400.0f, 1500.0f);
            else
                stage.setTargets (15000.0f, 30.0f);
            stage.process (whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)));
            start += length;
        }
        return signal;
    };

    for (size_t numChannels = 1; numChannels <= std::size (levels); ++numChannels)
    {
        const auto together = render (0, numChannels);
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto alone = render (channel, 1);
            EXPECT_EQ (std::memcmp (together.getReadPointer (static_cast<int> (channel)),
                                    alone.getReadPointer (0), numSamples * sizeof (float)),
                       0)
                << "channel " << channel << " of " << numChannels;
        }
    }
}
