// Silence is passed over (grains over a silent recording, the echo over a silent line, an output
// stage at rest), and nobody may hear the difference: two chains, one computing every block in
// full, take the same script, and every output block must match bit for bit. Each script also
// shows that the case it stands for happened: the recording fell silent, or stayed in use.

#include "engine/BlockChain.h"
#include "tests/support/BufferHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A low rate keeps ten seconds of memory short to run through.
constexpr double sampleRate = 8000.0;
constexpr double changedSampleRate = 11025.0;
constexpr int blockSize = 256;
constexpr int channels = 2;
constexpr std::uint32_t seed = 99;
// Longer than the memory (ten seconds and 2048 samples) and the echo line (8.01 seconds).
constexpr double longerThanTheMemory = 10.6;

struct Step
{
    enum Kind
    {
        noise,   // seconds of noise
        silence, // seconds of zeros (a third of them -0)
        click,   // one block of zeros with one sample in the middle
        clear,   // the user's clear action, before the next block
        newRate, // prepared again at another rate
        louder,  // new input and output gains, which ramp to their values
        freeze,  // "Freeze" on from the next block
        thaw     // "Freeze" off from the next block
    };
    Kind kind;
    double seconds = 0.0;
};

struct Case
{
    const char* name;
    float echoFeedback;
    float grainFeedback;
    std::vector<Step> script;
    // Whether at some block nothing was left to play (recording and echo silent, output stage
    // at rest), whether the recording is silent after the script, and whether the script's last
    // step is heard.
    bool fallsSilent;
    bool silentAtEnd;
    bool heardInLastStep;
};

struct Chain
{
    Chain (bool skipsSilence, bool multiThreading)
    {
        chain.seedGenerators (seed);
        chain.setSkipsSilence (skipsSilence);
        settings.offline = true;
        settings.multiThreading = multiThreading;
        settings.grains.density = 32;
        settings.grains.delayWarp = 0.4f;
        settings.grains.direction = 0.3f;
        // Below the low rate's Nyquist frequency, where the filter rings down to rest.
        settings.lowPassHz = 3000.0f;
        prepare (sampleRate);
    }

    void prepare (double rate)
    {
        chain.prepare ({ rate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) },
                       {});
        settings.delay = DelayTime::free (0.3f, rate);
    }

    BlockChain chain;
    EngineSettings settings;
};

std::vector<Case> cases()
{
    using enum Step::Kind;
    const auto drain = Step { silence, longerThanTheMemory };
    return {
        { "the memory drains to zero", 0.0f, 0.0f, { { noise, 1.0 }, drain }, true, true, true },
        { "one sample wakes a silent memory",
          0.0f,
          0.0f,
          { { noise, 0.5 }, drain, { click }, { silence, 1.0 } },
          true,
          false,
          true },
        { "the echo keeps it alive", 0.9f, 0.0f, { { noise, 0.5 }, drain }, false, false, true },
        { "the grains' write-back keeps it alive",
          0.0f,
          0.9f,
          { { noise, 0.5 }, drain },
          false,
          false,
          true },
        // The output stage comes to rest (its high-pass, still designed for 44.1 kHz, rings
        // longest) while its envelopes still fall; the gains' ramps and the noise after it meet
        // them where passing over left them.
        { "the clear action silences it at once",
          0.6f,
          0.0f,
          { { noise, 1.0 },
            { clear },
            { silence, 3.0 },
            { louder },
            { silence, 0.1 },
            { noise, 0.5 },
            { clear },
            { silence, 0.1 } },
          true,
          true,
          true },
        // The echo's delay glides to the new rate's samples through the silence.
        { "a new sample rate starts from silence",
          0.5f,
          0.7f,
          { { noise, 1.0 }, { newRate }, { silence, 0.1 }, { noise, 0.6 } },
          true,
          false,
          true },
        // Held with sound, the memory is never passed over however long the input is silent,
        // and recording starts again where it stopped.
        { "a memory frozen with sound stays in use",
          0.0f,
          0.0f,
          { { noise, 0.5 }, { freeze }, drain, { thaw }, { noise, 0.1 }, { silence, 0.2 } },
          false,
          false,
          true },
        // Held while silent, it stays free: the noise played meanwhile is not recorded, so
        // nothing is heard once the echo line (shorter than the memory) has let it go.
        { "a memory frozen while silent stays free",
          0.0f,
          0.0f,
          { { noise, 0.5 }, drain, { freeze }, { noise, 1.0 }, { silence, 8.5 } },
          true,
          true,
          false },
    };
}

// Noise with one seed per block, every few samples -0; silence alternating +0 and -0 in
// stretches. Zeros may take either sign through the chain without being heard: the echo passing
// sound over a silent line hands its -0 on where computing it would give +0.
void fill (juce::AudioBuffer<float>& block, Step::Kind kind, int blockIndex)
{
    constexpr int negativeZeroStride = 7;
    juce::Random random { blockIndex };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            auto sample = 0.0f;
            if (kind == Step::noise && i % negativeZeroStride != 0)
                sample = random.nextFloat() - 0.5f;
            else if (kind == Step::noise || blockIndex % 3 == 0)
                sample = -0.0f;
            block.setSample (c, i, sample);
        }
    if (kind == Step::click)
        block.setSample (0, blockSize / 2, 0.7f);
}

int blocksIn (double seconds, double rate)
{
    return static_cast<int> (seconds * rate / blockSize) + 1;
}
} // namespace

TEST (BlockChainSilence, PassingSilenceOverSoundsExactlyLikeComputingIt)
{
    const juce::ScopedNoDenormals noDenormals;
    for (const auto& setting : cases())
    {
        for (const auto multiThreading : { false, true })
        {
            SCOPED_TRACE (std::string (setting.name) + (multiThreading ? ", parallel" : ""));
            Chain skipping { true, multiThreading };
            Chain full { false, multiThreading };
            for (auto* chain : { &skipping, &full })
            {
                chain->settings.echoFeedback = setting.echoFeedback;
                chain->settings.grains.feedback = setting.grainFeedback;
            }

            auto rate = sampleRate;
            int blockIndex = 0;
            auto fellSilent = false;
            auto heardInStep = false;
            juce::AudioBuffer<float> skipped (channels, blockSize);
            juce::AudioBuffer<float> computed (channels, blockSize);
            for (const auto& step : setting.script)
            {
                if (step.kind != Step::noise && step.kind != Step::silence && step.kind != Step::click)
                {
                    rate = step.kind == Step::newRate ? changedSampleRate : rate;
                    for (auto* chain : { &skipping, &full })
                    {
                        if (step.kind == Step::clear)
                            chain->chain.requestClear();
                        else if (step.kind == Step::newRate)
                            chain->prepare (rate);
                        else if (step.kind == Step::freeze || step.kind == Step::thaw)
                            chain->settings.freeze = step.kind == Step::freeze;
                        else
                            chain->settings.inputGain = chain->settings.outputGain = 1.5f;
                    }
                    continue;
                }

                heardInStep = false;
                const auto numBlocks = step.kind == Step::click ? 1 : blocksIn (step.seconds, rate);
                for (int b = 0; b < numBlocks; ++b, ++blockIndex)
                {
                    fill (skipped, step.kind, blockIndex);
                    computed.makeCopyOf (skipped);
                    skipping.chain.process (juce::dsp::AudioBlock<float> (skipped), skipping.settings);
                    full.chain.process (juce::dsp::AudioBlock<float> (computed), full.settings);
                    ASSERT_TRUE (nimbra::test::identicalSamples (skipped, computed))
                        << "block " << blockIndex;

                    fellSilent = fellSilent || (skipping.chain.getEngine().canPassSilence (channels) &&
                                                skipping.chain.getEcho().isSilent());
                    heardInStep = heardInStep || computed.getMagnitude (0, blockSize) > 0.0f;
                }
            }

            EXPECT_EQ (fellSilent, setting.fallsSilent);
            EXPECT_EQ (skipping.chain.getEngine().isSilent(), setting.silentAtEnd);
            EXPECT_EQ (heardInStep, setting.heardInLastStep);
            if (setting.silentAtEnd)
            {
                EXPECT_TRUE (skipping.chain.getEcho().isSilent());
            }
        }
    }
}
