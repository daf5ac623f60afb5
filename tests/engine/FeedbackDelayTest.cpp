#include "engine/FeedbackDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr int numChannels = 2;

// The echo stage written plainly: the framework's delay line per channel, each channel
// following the glide from the block's starting values, sample by sample.
class PlainEcho
{
public:
    PlainEcho()
    {
        smoothing =
            static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * FeedbackDelay::smoothingSeconds)));
        for (auto& line : lines)
        {
            line.prepare ({ sampleRate, maxBlock, 1 });
            line.setMaximumDelayInSamples (static_cast<int> (sampleRate * FeedbackDelay::maxDelaySeconds));
        }
    }

    void process (float* const* channels, int numSamples, float targetDelay, float targetFeedback)
    {
        const auto start = glide;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& line = lines[static_cast<size_t> (channel)];
            const auto maxDelay = static_cast<float> (line.getMaximumDelayInSamples());
            glide = start;
            auto* samples = channels[channel];
            for (int i = 0; i < numSamples; ++i)
            {
                glide.delay += (targetDelay - glide.delay) * smoothing;
                glide.feedback += (targetFeedback - glide.feedback) * smoothing;
                if (glide.delay >= 0.0f)
                    line.setDelay (std::min (glide.delay, maxDelay));
                const auto input = samples[i];
                const auto delayed = line.popSample (0);
                samples[i] = delayed + input;
                line.pushSample (0, (delayed + input) * glide.feedback);
            }
        }
    }

private:
    struct
    {
        float delay = 0.0f;
        float feedback = 0.0f;
    } glide;
    float smoothing = 0.0f;
    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>, numChannels>
        lines;
};
} // namespace

// Long enough for each glide to come to rest and start again, the delay and the feedback also
// on their own: the echo stage matches the plain per-sample stage bit for bit, while gliding
// and at rest, in blocks of every length.
TEST (FeedbackDelay, MatchesThePlainEchoStageBitForBit)
{
    struct Setting
    {
        int fromBlock;
        float delaySamples;
        float feedback;
    };
    // Each glide needs about 50000 samples to come to rest; the script leaves it 90000.
    const Setting script[] = {
        { 0, 9000.0f, 0.6f }, { 300, 2400.5f, 0.9f }, { 600, 2400.5f, 0.3f }, { 900, 30000.25f, 0.3f }
    };
    const int blockLengths[] = { 512, 37, 512, 256, 1, 512 };
    constexpr int numBlocks = 1200;

    FeedbackDelay echo;
    echo.prepare ({ sampleRate, maxBlock, numChannels });
    PlainEcho plain;
    juce::Random random { 4 };
    auto setting = script[0];
    for (int b = 0; b < numBlocks; ++b)
    {
        for (const auto& change : script)
            if (change.fromBlock == b)
                setting = change;

        const auto length = blockLengths[static_cast<size_t> (b) % std::size (blockLengths)];
        std::vector<std::vector<float>> ours (numChannels, std::vector<float> (static_cast<size_t> (length)));
        for (auto& channel : ours)
            for (auto& sample : channel)
                sample = random.nextFloat() - 0.5f;
        auto theirs = ours;
        float* const ourChannels[] = { ours[0].data(), ours[1].data() };
        float* const theirChannels[] = { theirs[0].data(), theirs[1].data() };

        echo.process (juce::dsp::AudioBlock<float> { ourChannels, numChannels, static_cast<size_t> (length) },
                      setting.delaySamples, setting.feedback);
        plain.process (theirChannels, length, setting.delaySamples, setting.feedback);
        for (size_t c = 0; c < numChannels; ++c)
            ASSERT_EQ (std::memcmp (ours[c].data(), theirs[c].data(), ours[c].size() * sizeof (float)), 0)
                << "block " << b << ", channel " << c;
    }
}
