#include "engine/GrainEngine.h"
#include "plugin/NimbraAudioProcessor.h"
#include "plugin/ParameterIds.h"
#include "tests/engine/ReferenceGrainRenderer.h"
#include "tests/engine/ScopedKernel.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
namespace id = ParameterIds;
using nimbra::test::setParameter;

constexpr int sampleRate = 48000;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr std::uint32_t seed = 1234;

// A grain engine over the plug-in's parameters, fed block by block with the grain draw on
// the calling thread, so every run with the same seed is reproducible.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override { prepare (engine, blockSize); }

    void prepare (GrainEngine& target, int maxBlock)
    {
        const juce::dsp::ProcessSpec spec { static_cast<double> (sampleRate),
                                            static_cast<juce::uint32> (maxBlock), channels };
        target.prepare (channels, sampleRate, maxBlock, spec);
        target.seedGenerators (seed);
    }

    void set (const char* parameterId, float value)
    {
        setParameter (processor.getValueTreeState(), parameterId, value);
    }

    // Runs the engine over numBlocks blocks of the given input signal and returns the output.
    juce::AudioBuffer<float> run (GrainEngine& target, int numBlocks,
                                  const std::function<float (int)>& signal,
                                  GrainEngine::BlockOptions options = { 0, false, true })
    {
        juce::AudioBuffer<float> output (channels, numBlocks * blockSize);
        juce::AudioBuffer<float> in (channels, blockSize);
        juce::AudioBuffer<float> out (channels, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (c, i, signal (b * blockSize + i));
            target.process (juce::dsp::AudioBlock<float> (in), juce::dsp::AudioBlock<float> (out), options);
            for (int c = 0; c < channels; ++c)
                output.copyFrom (c, b * blockSize, out, c, 0, blockSize);
        }
        return output;
    }

    juce::AudioBuffer<float> run (int numBlocks, const std::function<float (int)>& signal)
    {
        return run (engine, numBlocks, signal);
    }

    static float noise (int index)
    {
        juce::Random random { index };
        return random.nextFloat() - 0.5f;
    }

    std::vector<int> playing() const
    {
        std::vector<int> result;
        for (int i = 0; i < engine.getNumGrains(); ++i)
            if (engine.getGrain (i).state.load() == Playing)
                result.push_back (i);
        return result;
    }

    NimbraAudioProcessor processor;
    GrainEngine engine { processor.getValueTreeState() };
};
} // namespace

TEST_F (EngineTest, WarpCurveFollowsDelayWarp)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0008f }, { 0.25f, 0.084f }, { 0.5f, 0.5f }, { 0.75f, 0.916f }, { 1.0f, 0.9992f }
    };
    for (const auto& [warp, curve] : cases)
    {
        set (id::delayWarp, warp);
        run (1, noise);
        EXPECT_NEAR (engine.getWorker().warpCurve.load(), curve, 0.0005f) << warp;
    }
}

TEST_F (EngineTest, DelayWindowSpreadsSymmetricallyAndNeverComesCloserThan2048Samples)
{
    struct Case
    {
        float delay;
        float warp;
        int nearDelay;
        int farDelay;
    };
    const Case cases[] = {
        { 0.5f, 0.0f, 24000, 24000 },
        { 0.5f, 0.5f, 12000, 36000 },
        { 0.005f, 0.0f, 2048, 2048 },
        { 4.0f, 1.0f, 2048, 384000 },
    };
    for (const auto& c : cases)
    {
        set (id::delay, c.delay);
        set (id::delayWarp, c.warp);
        run (1, noise);
        // The stored delay is the nearest representable step, so a sample may be lost to truncation.
        EXPECT_NEAR (engine.getNearDelay(), c.nearDelay, 1) << c.delay << " / " << c.warp;
        EXPECT_NEAR (engine.getFarDelay(), c.farDelay, 1) << c.delay << " / " << c.warp;
    }

    // Tempo-synced: a whole note at 120 BPM is two seconds.
    set (id::bpmSnap, 1.0f);
    set (id::delayBpm, 7.0f);
    set (id::delayWarp, 0.0f);
    run (1, noise);
    EXPECT_NEAR (engine.getNearDelay(), 2 * sampleRate, 1);
}

TEST_F (EngineTest, DrawnGrainsFollowDirectionPitchAndPan)
{
    struct Case
    {
        float direction;
        float pitch;
        float pan;
        bool reversed;
        double rate;
        float grainPan;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, false, 1.0, 0.5f },
        { 1.0f, 0.0f, 0.5f, true, -1.0, 0.5f },
        { 0.0f, 12.0f, 0.0f, false, 2.0, 0.75f },
        { 0.0f, -12.0f, 1.0f, false, 0.5, 0.25f },
    };
    set (id::density, 128.0f);
    set (id::delayWarp, 0.0f);
    set (id::delay, 0.5f);

    for (const auto& c : cases)
    {
        set (id::direction, c.direction);
        set (id::pitch, c.pitch);
        set (id::pan, c.pan);
        prepare (engine, blockSize);
        run (1, noise);

        const auto voices = playing();
        ASSERT_EQ (voices.size(), 128u);
        const auto delaySamples = 24000;
        for (const auto index : voices)
        {
            const auto& grain = engine.getGrain (index);
            EXPECT_EQ (grain.getRate(), c.rate);
            EXPECT_EQ (grain.getPan(), c.grainPan);
            EXPECT_GT (grain.getAmplitude(), 0.0f);
            EXPECT_LE (grain.getAmplitude(), 1.0f / 4.8f);
            if (c.reversed)
            {
                // Without a host position the reversed grains start at the newest audio.
                EXPECT_EQ (grain.getStartPosition(), engine.getRecordLength() - blockSize);
            }
            else
            {
                EXPECT_NEAR (grain.getStartPosition(), engine.getRecordLength() - delaySamples - blockSize,
                             1);
                // Between half the delay and the delay, shortened for upward transpositions.
                const auto played = grain.getRemaining() + blockSize;
                EXPECT_GE (played * std::max (1.0, c.rate), delaySamples / 2 - 2) << index;
                EXPECT_LE (played * std::max (1.0, c.rate), delaySamples + 2) << index;
            }
        }
    }
}

TEST_F (EngineTest, DensityKeepsThatManyVoicesBusyAndReleasesTheRest)
{
    set (id::density, 1.0f);
    set (id::delay, 0.05f);
    for (int block = 0; block < 40; ++block)
    {
        run (1, noise);
        for (int i = 1; i < GrainEngine::grainCount; ++i)
            ASSERT_EQ (engine.getGrain (i).state.load(), Idle) << i;
    }

    set (id::density, 64.0f);
    run (1, noise);
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ (engine.getGrain (i).state.load(), Playing) << i;

    // Lowered density: the excess voices play out their grains, then go idle.
    set (id::density, 4.0f);
    run (60, noise);
    for (int i = 4; i < GrainEngine::grainCount; ++i)
        EXPECT_EQ (engine.getGrain (i).state.load(), Idle) << i;
    EXPECT_EQ (engine.getGrain (GrainEngine::grainCount - 1).state.load(), Idle);
}

TEST_F (EngineTest, RecordsTheNewestSampleAtTheEndOfTheRecordedRange)
{
    run (3, [] (int index) { return static_cast<float> (index); });
    const auto& memory = engine.getMemory();
    const auto length = memory.getNumSamples();
    const auto newest = (engine.getBasePosition() + engine.getRecordLength() - 1) % length;
    // The newest recorded sample is input sample 3 * blockSize - 1, before any feedback.
    EXPECT_EQ (memory.getSample (0, newest), static_cast<float> (3 * blockSize - 1));
    EXPECT_EQ (memory.getSample (1, (newest + length - 100) % length),
               static_cast<float> (3 * blockSize - 101));
}

TEST_F (EngineTest, OutputStaysFiniteAndBelowTheMakeupCeilingUnderMaximumFeedback)
{
    set (id::density, 128.0f);
    set (id::feedback2, 0.99f);
    set (id::pitch, 7.0f);
    set (id::pitchSpread, 1.0f);
    set (id::delay, 0.05f);
    const auto output = run (400, [] (int index) { return 8.0f * noise (index); });

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (c, i)));
            ASSERT_LE (std::abs (output.getSample (c, i)), 1.5f);
        }
    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.1f);
}

// Every code path, serial or split by time ranges over the pool, gives the plain per-sample
// loop's output bit for bit, through whole blocks of the engine: real grain draws, the clear
// action's shortened grains, gliding filters, dynamics and "Feedback 2" (whose output stage
// runs its channels side by side on the pool in the parallel path).
TEST_F (EngineTest, EveryRenderingPathGivesThePlainLoopsOutputBitForBit)
{
    struct Setting
    {
        const char* name;
        float pitch;
        float pitchSpread;
        float direction;
        float delay;
        float length;
        int numChannels;
    };
    const Setting settings[] = {
        { "spread pitches, both directions", 0.0f, 1.0f, 0.4f, 0.3f, 1.0f, 2 },
        { "a fifth up, short grains", 7.0f, 0.2f, 0.0f, 0.05f, 0.2f, 2 },
        { "an octave down, reversed", -12.0f, 0.0f, 1.0f, 0.5f, 1.0f, 2 },
        { "mono", 3.0f, 1.0f, 0.5f, 0.2f, 0.5f, 1 },
    };
    constexpr int numBlocks = 120;
    constexpr int clearAtBlock = 70;
    constexpr int glideAtBlock = 40;

    const auto render = [&] (const Setting& setting, GrainRenderer::Kernel kernel, bool multiThreading)
    {
        const nimbra::test::ScopedKernel scoped (kernel);
        GrainEngine target { processor.getValueTreeState() };
        const juce::dsp::ProcessSpec spec { static_cast<double> (sampleRate), blockSize,
                                            static_cast<juce::uint32> (setting.numChannels) };
        target.prepare (setting.numChannels, sampleRate, blockSize, spec);
        target.seedGenerators (seed);

        juce::AudioBuffer<float> output (setting.numChannels, numBlocks * blockSize);
        juce::AudioBuffer<float> in (setting.numChannels, blockSize);
        juce::AudioBuffer<float> out (setting.numChannels, blockSize);
        set (id::loPassFreq, 2500.0f);
        set (id::hiPassFreq, 300.0f);
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == glideAtBlock)
            {
                set (id::loPassFreq, 12000.0f);
                set (id::hiPassFreq, 60.0f);
            }
            if (b == clearAtBlock)
                target.clearMemory();
            for (int c = 0; c < setting.numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (c, i, noise (b * blockSize + i + c));
            target.process (juce::dsp::AudioBlock<float> (in), juce::dsp::AudioBlock<float> (out),
                            { 0, multiThreading, true });
            for (int c = 0; c < setting.numChannels; ++c)
                output.copyFrom (c, b * blockSize, out, c, 0, blockSize);
        }
        return output;
    };
    const auto identical = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                             static_cast<size_t> (a.getNumSamples()) * sizeof (float)) != 0)
                return false;
        return true;
    };

    set (id::density, 128.0f);
    set (id::delayWarp, 0.7f);
    set (id::stereoSpread, 0.8f);
    set (id::feedback2, 0.7f);
    for (const auto& setting : settings)
    {
        set (id::pitch, setting.pitch);
        set (id::pitchSpread, setting.pitchSpread);
        set (id::direction, setting.direction);
        set (id::delay, setting.delay);
        set (id::length, setting.length);

        const auto expected = render (setting, &ReferenceGrainRenderer::render, false);
        ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 1.0e-4f) << setting.name;
        for (const auto path : { GrainRenderer::CodePath::baseline, GrainRenderer::CodePath::avx512 })
        {
            if (!GrainRenderer::isSupported (path))
                continue;
            for (const auto multiThreading : { false, true })
                EXPECT_TRUE (
                    identical (render (setting, GrainRenderer::kernelFor (path), multiThreading), expected))
                    << setting.name << ", path " << static_cast<int> (path)
                    << (multiThreading ? ", parallel" : "");
        }
    }
}

TEST_F (EngineTest, CutoffGlidesInOctavesOverFiftyMilliseconds)
{
    EXPECT_EQ (engine.getLowPassCutoff(), 22000.0f);
    set (id::loPassFreq, 220.0f);

    const auto glideBlocks = sampleRate / 20 / blockSize; // 50 ms of blocks, rounded down
    run (glideBlocks / 2, noise);
    const auto halfway = engine.getLowPassCutoff();
    EXPECT_GT (halfway, 1500.0f);
    EXPECT_LT (halfway, 3500.0f);

    run (glideBlocks / 2 + 2, noise);
    EXPECT_EQ (engine.getLowPassCutoff(),
               processor.getValueTreeState().getRawParameterValue (id::loPassFreq)->load());
    EXPECT_EQ (engine.getHighPassCutoff(), 10.0f);
}

TEST_F (EngineTest, ClearActionSilencesMemoryAndFadesPlayingGrainsOut)
{
    set (id::density, 32.0f);
    set (id::delay, 2.0f);
    run (20, noise);
    ASSERT_FALSE (playing().empty());

    engine.clearMemory();
    const auto& memory = engine.getMemory();
    EXPECT_EQ (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);

    // Every grain that was playing ends within one fade (50 ms), rounded up to blocks.
    set (id::density, 1.0f);
    run ((sampleRate / 20) / blockSize + 2, [] (int) { return 0.0f; });
    for (int i = 1; i < GrainEngine::grainCount; ++i)
        EXPECT_NE (engine.getGrain (i).state.load(), Playing) << i;
}

TEST_F (EngineTest, TheWorkerDrawsRequestedGrainsInRealTime)
{
    GrainEngine::BlockOptions realTime { 0, false, false };
    run (engine, 1, noise, realTime);

    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (playing().size() < 12 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    EXPECT_EQ (playing().size(), 12u);
}

TEST_F (EngineTest, PreparingAgainRebuildsTheVoicesAndClearsTheMemory)
{
    run (20, noise);
    ASSERT_FALSE (playing().empty());
    const auto base = engine.getBasePosition();

    prepare (engine, blockSize);
    EXPECT_TRUE (playing().empty());
    EXPECT_EQ (engine.getMemory().getMagnitude (0, engine.getMemory().getNumSamples()), 0.0f);
    EXPECT_EQ (engine.getBasePosition(), base);

    // A smaller memory brings the base position back into range on the next block.
    constexpr int lowRate = 22050;
    const juce::dsp::ProcessSpec spec { static_cast<double> (lowRate), blockSize, channels };
    engine.prepare (channels, lowRate, blockSize, spec);
    run (1, noise);
    EXPECT_LT (engine.getBasePosition(), engine.getMemory().getNumSamples());
}

TEST (GrainEngineLifetime, WorkerRunsWithAnEmptyPoolBeforePreparation)
{
    NimbraAudioProcessor processor;
    GrainEngine engine { processor.getValueTreeState() };
    EXPECT_TRUE (engine.getWorker().isThreadRunning());
    juce::Thread::sleep (10);
    EXPECT_EQ (engine.getNumGrains(), 0);
}
