// A host plays a project at whatever buffer size its audio interface uses, bounces it at another
// and ends a range with a short block: with the same settings and input, the whole chain must
// give the same output bit for bit at every one of them, rendering its grains serially or in
// parallel.

#include "engine/BlockChain.h"
#include "tests/support/BlockLayouts.h"
#include "tests/support/BufferHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int channels = 2;
constexpr std::uint32_t seed = 23;
constexpr std::int64_t songPosition = 1234567;
constexpr int largestBlock = 8192;

struct Case
{
    const char* name;
    std::function<void (EngineSettings&, double sampleRate)> change;
    double sampleRate = 48000.0;
    double seconds = 2.0;
    // Seconds of silence between two stretches of noise (none: noise throughout).
    double silentGap = 0.0;
};

std::vector<Case> cases()
{
    return {
        { "defaults", [] (EngineSettings&, double) {} },
        // Grains of 700 to 1500 samples: many end, and are drawn again, within a block.
        { "short grains",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.1f, rate);
              s.grains.length = 0.3f;
              s.grains.density = 64;
              s.grains.pitchSpread = 1.0f;
          } },
        { "long grains",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.6f, rate);
              s.grains.length = 2.0f;
              s.grains.delayWarp = 0.5f;
          } },
        { "reverse",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.3f, rate);
              s.grains.direction = 1.0f;
              s.grains.delayWarp = 0.6f;
              s.grains.length = 0.4f;
          } },
        { "pitch up and down",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.25f, rate);
              s.grains.pitch = 7.0f;
              s.grains.pitchSpread = 0.5f;
              s.grains.direction = 0.5f;
              s.grains.stereoSpread = 0.8f;
              s.grains.density = 40;
          } },
        { "octave down",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.2f, rate);
              s.grains.pitch = -12.0f;
              s.grains.delayWarp = 0.3f;
          } },
        // The shortest delay window (2048 samples) is shorter than the longer blocks: a grain
        // reads what the write-back of a block only just wrote. The filters glide at the start.
        { "both feedbacks, filters gliding",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.01f, rate);
              s.echoFeedback = 0.6f;
              s.grains.feedback = 0.9f;
              s.grains.density = 32;
              s.grains.pitch = 3.0f;
              s.lowPassHz = 2500.0f;
              s.highPassHz = 150.0f;
              s.mix = 0.7f;
              s.preWidth = 1.6f;
          } },
        { "tempo sync",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::synced (2.0f / 3.0f, 97.0f, rate);
              s.grains.direction = 0.5f;
              s.grains.delayWarp = 0.2f;
              s.echoFeedback = 0.4f;
          } },
        // More than the memory's ten seconds of silence, so the chain passes silence over; the
        // noise after it wakes the chain at a sample no block boundary chose.
        { "silence passed over",
          [] (EngineSettings& s, double rate)
          {
              s.delay = DelayTime::free (0.1f, rate);
              s.grains.density = 24;
              s.grains.direction = 0.3f;
              s.lowPassHz = 3000.0f;
          },
          8000.0, 0.5, 12.5 },
    };
}

juce::AudioBuffer<float> inputFor (const Case& setting)
{
    const auto noiseLength = static_cast<int> (setting.seconds * setting.sampleRate);
    const auto gapLength = static_cast<int> (setting.silentGap * setting.sampleRate);
    const auto total = gapLength > 0 ? 2 * noiseLength + gapLength : noiseLength;
    juce::AudioBuffer<float> input (channels, total);
    input.clear();
    juce::Random random { 77 };
    for (int i = 0; i < total; ++i)
    {
        if (i >= noiseLength && i < noiseLength + gapLength)
            continue;
        input.setSample (0, i, 0.6f * (random.nextFloat() - 0.5f));
        input.setSample (1, i, 0.4f * (random.nextFloat() - 0.5f));
    }
    return input;
}

struct Rendered
{
    juce::AudioBuffer<float> output;
    // Whether at some block start there was nothing left to play, so the chain passed silence over.
    bool passedSilence = false;
};

Rendered render (const Case& setting, const juce::AudioBuffer<float>& input,
                 const nimbra::test::BlockLayout& layout, bool multiThreading)
{
    const juce::ScopedNoDenormals noDenormals;
    BlockChain chain;
    chain.seedGenerators (seed);
    chain.prepare ({ setting.sampleRate, largestBlock, channels }, {});
    EngineSettings settings;
    settings.delay = DelayTime::free (0.2f, setting.sampleRate);
    setting.change (settings, setting.sampleRate);
    settings.multiThreading = multiThreading;

    Rendered rendered { input };
    int start = 0;
    for (const auto length : layout.lengths (input.getNumSamples()))
    {
        rendered.passedSilence = rendered.passedSilence ||
                                 (chain.getEngine().canPassSilence (channels) && chain.getEcho().isSilent());
        settings.hostSample = songPosition + start;
        juce::dsp::AudioBlock<float> block (rendered.output);
        chain.process (block.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)),
                       settings);
        start += length;
    }
    return rendered;
}

// The level of the grains in the last half second: the output less the dry path, which is the
// input times the mix's constant dry gain.
float wetLevelAtTheEnd (const Case& setting, const juce::AudioBuffer<float>& input,
                        const juce::AudioBuffer<float>& output)
{
    EngineSettings settings;
    setting.change (settings, setting.sampleRate);
    const auto dryGain = std::sqrt (1.0f - settings.mix);
    const auto tail = static_cast<int> (0.5 * setting.sampleRate);
    double squares = 0.0;
    for (int i = output.getNumSamples() - tail; i < output.getNumSamples(); ++i)
    {
        const auto wet = static_cast<double> (output.getSample (0, i) - dryGain * input.getSample (0, i));
        squares += wet * wet;
    }
    return static_cast<float> (std::sqrt (squares / tail));
}
} // namespace

TEST (BlockSize, TheWholeChainSoundsTheSameBitForBitAtEveryBlockLayout)
{
    for (const auto& setting : cases())
    {
        const auto input = inputFor (setting);
        const auto expected = render (setting, input, { "64", { 64 } }, false);
        // Guards against a chain that gives the same nothing at every block size: the grains are
        // heard to the end, and the silence case did pass silence over.
        EXPECT_GT (wetLevelAtTheEnd (setting, input, expected.output), 0.001f) << setting.name;
        EXPECT_EQ (expected.passedSilence, setting.silentGap > 0.0) << setting.name;

        for (const auto& layout : nimbra::test::hostBlockLayouts())
            for (const auto multiThreading : { false, true })
            {
                const auto rendered = render (setting, input, layout, multiThreading);
                EXPECT_TRUE (nimbra::test::identicalSamples (rendered.output, expected.output))
                    << setting.name << ", blocks of " << layout.name
                    << (multiThreading ? ", parallel" : ", serial");
                EXPECT_EQ (rendered.passedSilence, expected.passedSilence)
                    << setting.name << ", " << layout.name;
            }
    }
}
