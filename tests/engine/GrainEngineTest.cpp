#include "engine/GrainEngine.h"
#include "engine/RenderWorkerPool.h"
#include "tests/engine/ReferenceGrainRenderer.h"
#include "tests/engine/ScopedKernel.h"
#include "tests/support/BufferHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr std::uint32_t seed = 1234;

juce::dsp::ProcessSpec specOf (int rate, int maxBlock, int numChannels)
{
    return { static_cast<double> (rate), static_cast<juce::uint32> (maxBlock),
             static_cast<juce::uint32> (numChannels) };
}

float noise (int index)
{
    juce::Random random { index };
    return random.nextFloat() - 0.5f;
}

// Runs an engine over numBlocks blocks of signal (indexed from firstIndex) and returns the output.
juce::AudioBuffer<float> render (GrainEngine& engine, const EngineSettings& settings, int numBlocks,
                                 const std::function<float (int)>& signal, int firstIndex = 0)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> output (channels, numBlocks * blockSize);
    juce::AudioBuffer<float> in (channels, blockSize);
    juce::AudioBuffer<float> out (channels, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                in.setSample (c, i, signal (firstIndex + b * blockSize + i));
        engine.process (juce::dsp::AudioBlock<float> (in), juce::dsp::AudioBlock<float> (out), settings);
        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, b * blockSize, out, c, 0, blockSize);
    }
    return output;
}

// A grain engine fed block by block with the grain draw on the calling thread, so every run
// with the same seed is reproducible.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine.seedGenerators (seed);
        engine.prepare (specOf (sampleRate, blockSize, channels));
        setDelay (0.2f);
    }

    void setDelay (float seconds) { settings.delay = DelayTime::free (seconds, sampleRate); }

    // Runs the engine over numBlocks blocks of the given input signal and returns the output.
    juce::AudioBuffer<float> run (int numBlocks, const std::function<float (int)>& signal)
    {
        return render (engine, settings, numBlocks, signal);
    }

    std::vector<int> playing() const
    {
        std::vector<int> result;
        const auto& pool = engine.getPool();
        for (int i = 0; i < pool.size(); ++i)
            if (pool[i].getState() == Playing)
                result.push_back (i);
        return result;
    }

    GrainState stateOf (int voice) const { return engine.getPool()[voice].getState(); }

    RenderWorkerPool renderPool;
    GrainEngine engine { renderPool };
    EngineSettings settings;
};
} // namespace

TEST (DelayWindow, SpreadsSymmetricallyNeverComesCloserThan2048SamplesAndCurvesWithTheWarp)
{
    struct Case
    {
        double delaySeconds;
        float warp;
        int nearDelay;
        int farDelay;
        float curve;
    };
    const Case cases[] = {
        { 0.5, 0.0f, 24000, 24000, 0.0008f },   { 0.5, 0.25f, 18000, 30000, 0.084f },
        { 0.5, 0.5f, 12000, 36000, 0.5f },      { 0.5, 0.75f, 6000, 42000, 0.916f },
        { 0.005, 0.0f, 2048, 2048, 0.0008f },   { 4.0, 1.0f, 2048, 384000, 0.9992f },
        { 9.0, 0.0f, 192000, 192000, 0.0008f }, // capped at four seconds
    };
    for (const auto& c : cases)
    {
        const auto window = DelayWindow::of (c.delaySeconds, c.warp, sampleRate);
        EXPECT_EQ (window.nearDelay, c.nearDelay) << c.delaySeconds << " / " << c.warp;
        EXPECT_EQ (window.farDelay, c.farDelay) << c.delaySeconds << " / " << c.warp;
        EXPECT_NEAR (window.warpCurve, c.curve, 0.0005f) << c.warp;
    }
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
    settings.grains.density = 128;
    settings.grains.delayWarp = 0.0f;
    setDelay (0.5f);

    for (const auto& c : cases)
    {
        settings.grains.direction = c.direction;
        settings.grains.pitch = c.pitch;
        settings.grains.pan = c.pan;
        engine.prepare (specOf (sampleRate, blockSize, channels));
        run (1, noise);

        const auto voices = playing();
        ASSERT_EQ (voices.size(), 128u);
        const auto delaySamples = 24000;
        const auto recordLength = engine.getMemory().getRecordLength();
        for (const auto index : voices)
        {
            const auto& grain = engine.getPool()[index];
            EXPECT_EQ (grain.getRate(), c.rate);
            EXPECT_EQ (grain.getPan(), c.grainPan);
            EXPECT_GT (grain.getAmplitude(), 0.0f);
            EXPECT_LE (grain.getAmplitude(), 1.0f / 4.8f);
            // Drawn at the block's first sample, in the coordinates of that sample.
            EXPECT_EQ (grain.getPlayed(), blockSize);
            if (c.reversed)
            {
                // Without a host position the reversed grains start as close to the newest audio
                // as any grain reads.
                EXPECT_EQ (grain.getStartPosition(), recordLength - Grain::closestReadSamples);
            }
            else
            {
                EXPECT_NEAR (grain.getStartPosition(), recordLength - delaySamples, 1);
                // Between half the delay and the delay, shortened for upward transpositions.
                const auto length = grain.getRemaining() + grain.getPlayed();
                EXPECT_GE (length * std::max (1.0, c.rate), delaySamples / 2 - 2) << index;
                EXPECT_LE (length * std::max (1.0, c.rate), delaySamples + 2) << index;
            }
        }
    }
}

TEST_F (EngineTest, DensityKeepsThatManyVoicesBusyAndReleasesTheRest)
{
    settings.grains.density = 1;
    setDelay (0.05f);
    for (int block = 0; block < 40; ++block)
    {
        run (1, noise);
        for (int i = 1; i < GrainPool::grainCount; ++i)
            ASSERT_EQ (stateOf (i), Idle) << i;
    }

    settings.grains.density = 64;
    run (1, noise);
    for (int i = 1; i < 64; ++i)
        EXPECT_NE (stateOf (i), Idle) << i;

    // Lowered density: the excess voices play out their grains, then go idle.
    settings.grains.density = 4;
    run (60, noise);
    for (int i = 4; i < GrainPool::grainCount; ++i)
        EXPECT_EQ (stateOf (i), Idle) << i;
}

TEST_F (EngineTest, RecordsTheNewestSampleAtTheEndOfTheRecordedRange)
{
    run (3, [] (int index) { return static_cast<float> (index); });
    const auto& memory = engine.getMemory();
    const auto& buffer = memory.getBuffer();
    const auto length = buffer.getNumSamples();
    const auto newest = (memory.getBasePosition() + memory.getRecordLength() - 1) % length;
    // The newest recorded sample is input sample 3 * blockSize - 1, before any feedback.
    EXPECT_EQ (buffer.getSample (0, newest), static_cast<float> (3 * blockSize - 1));
    EXPECT_EQ (buffer.getSample (1, (newest + length - 100) % length),
               static_cast<float> (3 * blockSize - 101));
}

TEST_F (EngineTest, OutputStaysFiniteAndBelowTheMakeupCeilingUnderMaximumFeedback)
{
    settings.grains.density = 128;
    settings.grains.feedback = 0.99f;
    settings.grains.pitch = 7.0f;
    settings.grains.pitchSpread = 1.0f;
    setDelay (0.05f);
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
TEST (GrainEngine, EveryRenderingPathGivesThePlainLoopsOutputBitForBit)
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
    juce::int64 parallelBlocks = 0;
    auto workers = 0;

    const auto render = [&] (const Setting& setting, GrainRenderer::Kernel kernel, bool multiThreading)
    {
        const nimbra::test::ScopedKernel scoped (kernel);
        const juce::ScopedNoDenormals noDenormals;
        RenderWorkerPool renderPool;
        renderPool.start();
        GrainEngine target { renderPool };
        target.seedGenerators (seed);
        target.prepare (specOf (sampleRate, blockSize, setting.numChannels));

        EngineSettings block;
        block.multiThreading = multiThreading;
        block.grains.density = 128;
        block.grains.delayWarp = 0.7f;
        block.grains.stereoSpread = 0.8f;
        block.grains.feedback = 0.7f;
        block.grains.pitch = setting.pitch;
        block.grains.pitchSpread = setting.pitchSpread;
        block.grains.direction = setting.direction;
        block.grains.length = setting.length;
        block.delay = DelayTime::free (setting.delay, sampleRate);
        block.lowPassHz = 2500.0f;
        block.highPassHz = 300.0f;

        juce::AudioBuffer<float> output (setting.numChannels, numBlocks * blockSize);
        juce::AudioBuffer<float> in (setting.numChannels, blockSize);
        juce::AudioBuffer<float> out (setting.numChannels, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == glideAtBlock)
            {
                block.lowPassHz = 12000.0f;
                block.highPassHz = 60.0f;
            }
            if (b == clearAtBlock)
                target.clear();
            for (int c = 0; c < setting.numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (c, i, noise (b * blockSize + i + c));
            target.process (juce::dsp::AudioBlock<float> (in), juce::dsp::AudioBlock<float> (out), block);
            for (int c = 0; c < setting.numChannels; ++c)
                output.copyFrom (c, b * blockSize, out, c, 0, blockSize);
        }
        parallelBlocks += renderPool.getStatistics().jobs;
        workers = renderPool.getNumWorkers();
        return output;
    };
    for (const auto& setting : settings)
    {
        const auto expected = render (setting, &ReferenceGrainRenderer::render, false);
        ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 1.0e-4f) << setting.name;
        for (const auto path : { GrainRenderer::CodePath::baseline, GrainRenderer::CodePath::avx512 })
        {
            if (!GrainRenderer::isSupported (path))
                continue;
            for (const auto multiThreading : { false, true })
                EXPECT_TRUE (nimbra::test::identicalSamples (
                    render (setting, GrainRenderer::kernelFor (path), multiThreading), expected))
                    << setting.name << ", path " << static_cast<int> (path)
                    << (multiThreading ? ", parallel" : "");
        }
    }
    // The heavy blocks here pay for the pool, so the parallel runs did split them.
    if (workers > 0)
    {
        EXPECT_GT (parallelBlocks, 0);
    }
}

TEST_F (EngineTest, CutoffGlidesInOctavesOverFiftyMilliseconds)
{
    EXPECT_EQ (engine.getLowPassCutoff(), 22000.0f);
    settings.lowPassHz = 220.0f;

    const auto glideBlocks = sampleRate / 20 / blockSize; // 50 ms of blocks, rounded down
    run (glideBlocks / 2, noise);
    const auto halfway = engine.getLowPassCutoff();
    EXPECT_GT (halfway, 1500.0f);
    EXPECT_LT (halfway, 3500.0f);

    run (glideBlocks / 2 + 2, noise);
    EXPECT_EQ (engine.getLowPassCutoff(), 220.0f);
    EXPECT_EQ (engine.getHighPassCutoff(), 10.0f);
}

TEST_F (EngineTest, ClearSilencesMemoryAndFadesPlayingGrainsOut)
{
    settings.grains.density = 32;
    setDelay (2.0f);
    run (20, noise);
    ASSERT_FALSE (playing().empty());

    engine.clear();
    const auto& memory = engine.getMemory().getBuffer();
    EXPECT_EQ (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);

    // Every grain that was playing ends within one fade (50 ms), rounded up to blocks.
    settings.grains.density = 1;
    run ((sampleRate / 20) / blockSize + 2, [] (int) { return 0.0f; });
    for (int i = 1; i < GrainPool::grainCount; ++i)
        EXPECT_NE (stateOf (i), Playing) << i;
}

// A voice asks for its next grain as soon as its last one is over: followed sample by sample,
// voice 0 plays without a gap, its next grain starting at the sample after the last one's final
// sample, and the grain lengths it draws are the same whatever the block size.
TEST_F (EngineTest, AVoiceStartsItsNextGrainAtTheSampleAfterItsLastOne)
{
    settings.grains.density = 1;
    settings.grains.length = 0.1f;
    settings.grains.pitchSpread = 1.0f;
    setDelay (0.05f); // grains of about 100 to 480 samples, many ending within a block
    constexpr int numSamples = 12 * blockSize;

    // Voice 0's grains in order of their start, followed one sample at a time.
    struct Drawn
    {
        int start;
        int length;
        int slotEnd() const { return start + std::max (length, Grain::shortestSlotSamples); }
    };
    std::vector<Drawn> grains;
    const juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> in (channels, 1);
    juce::AudioBuffer<float> out (channels, 1);
    RenderWorkerPool otherPool;
    GrainEngine sampleBySample { otherPool };
    sampleBySample.seedGenerators (seed);
    sampleBySample.prepare (specOf (sampleRate, 1, channels));
    const auto& single = sampleBySample.getPool()[0];
    for (int sample = 0; sample < numSamples; ++sample)
    {
        for (int c = 0; c < channels; ++c)
            in.setSample (c, 0, noise (sample));
        sampleBySample.process (juce::dsp::AudioBlock<float> (in), juce::dsp::AudioBlock<float> (out),
                                settings);
        ASSERT_NE (single.getState(), Idle) << sample;
        if (single.getPlayed() == 1)
        {
            // The last grain's slot ended on the sample before.
            if (!grains.empty())
            {
                ASSERT_EQ (grains.back().slotEnd(), sample) << "a gap before sample " << sample;
            }
            grains.push_back ({ sample, single.getRemaining() + 1 });
        }
    }
    ASSERT_GT (grains.size(), 10u);

    // At blocks of blockSize the voice draws the same grains at the same samples.
    const auto& voice = engine.getPool()[0];
    for (int block = 0; block * blockSize < numSamples; ++block)
    {
        run (1, [block] (int i) { return noise (block * blockSize + i); });
        const auto blockEnd = (block + 1) * blockSize;
        const auto current = std::find_if (grains.begin(), grains.end(),
                                           [blockEnd] (const Drawn& grain)
                                           { return grain.start < blockEnd && grain.slotEnd() >= blockEnd; });
        ASSERT_NE (current, grains.end());
        EXPECT_EQ (voice.getPlayed(), blockEnd - current->start) << "block " << block;
        EXPECT_EQ (voice.getRemaining() + voice.getPlayed(), current->length) << "block " << block;
    }
}

TEST_F (EngineTest, PreparingAgainRebuildsTheVoicesAndClearsTheMemory)
{
    run (20, noise);
    ASSERT_FALSE (playing().empty());
    const auto base = engine.getMemory().getBasePosition();

    engine.prepare (specOf (sampleRate, blockSize, channels));
    EXPECT_TRUE (playing().empty());
    const auto& memory = engine.getMemory().getBuffer();
    EXPECT_EQ (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);
    EXPECT_EQ (engine.getMemory().getBasePosition(), base);

    // A smaller memory brings the base position back into range on the next block.
    constexpr int lowRate = 22050;
    engine.prepare (specOf (lowRate, blockSize, channels));
    run (1, noise);
    EXPECT_LT (engine.getMemory().getBasePosition(), engine.getMemory().getBuffer().getNumSamples());
}

namespace
{
// A sine low enough that its own steps from sample to sample are small: a step where two
// recordings meet stands out against them.
constexpr double sineHz = 220.0;
constexpr float sineLevel = 0.5f;

float sine (int index)
{
    return sineLevel *
           static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * sineHz * index / sampleRate));
}

float largestSineStep()
{
    return sineLevel * static_cast<float> (juce::MathConstants<double>::twoPi * sineHz / sampleRate);
}

} // namespace

// Frozen, the memory keeps what it holds: neither new input nor "Feedback 2" writes into it, it
// does not move, and the grains play it whatever comes in: an engine fed loud noise and one fed
// silence play the same grains from the same held audio, bit for bit, and go on playing.
TEST_F (EngineTest, FrozenTheMemoryHoldsWhatItHasAndTheGrainsPlayOnlyThat)
{
    settings.grains.density = 32;
    settings.grains.feedback = 0.5f;
    settings.grains.delayWarp = 0.5f;
    RenderWorkerPool otherPool;
    GrainEngine other { otherPool };
    other.seedGenerators (seed);
    other.prepare (specOf (sampleRate, blockSize, channels));
    constexpr int recordedBlocks = 100;
    run (recordedBlocks, noise);
    render (other, settings, recordedBlocks, noise);

    settings.freeze = true;
    const auto held = engine.getMemory().getBuffer();
    const auto base = engine.getMemory().getBasePosition();
    constexpr int frozenBlocks = 400;
    const auto fedNoise =
        render (engine, settings, frozenBlocks, [] (int i) { return 8.0f * noise (i + 7); });
    const auto fedSilence = render (other, settings, frozenBlocks, [] (int) { return 0.0f; });

    EXPECT_TRUE (nimbra::test::identicalSamples (fedNoise, fedSilence));
    EXPECT_TRUE (nimbra::test::identicalSamples (engine.getMemory().getBuffer(), held));
    EXPECT_EQ (engine.getMemory().getBasePosition(), base);
    const auto lastSecond = fedNoise.getNumSamples() - sampleRate;
    EXPECT_GT (fedNoise.getRMSLevel (0, lastSecond, sampleRate), 0.02f);
}

// Frozen, a grain's read position moves through the memory at its own rate; no grain may read
// past the newest held sample (where the oldest audio follows) or before the oldest, neither
// the grains playing when the memory froze nor those drawn afterwards with new settings.
TEST_F (EngineTest, FrozenGrainsStayWithinTheHeldAudioWhateverTheirSettings)
{
    struct Case
    {
        const char* name;
        float pitch;
        float direction;
        float delay;
        float warp;
        float length;
    };
    const Case cases[] = {
        { "an octave up", 12.0f, 0.0f, 0.2f, 1.0f, 1.0f },
        { "an octave down, long grains", -12.0f, 0.0f, 0.5f, 0.5f, 2.0f },
        { "reversed", 0.0f, 1.0f, 0.3f, 0.2f, 1.0f },
        { "far, wide and both ways", 0.0f, 0.5f, 4.0f, 1.0f, 2.0f },
        { "the shortest delay, a fifth up", 7.0f, 0.0f, 0.005f, 0.0f, 1.0f },
    };
    settings.grains.density = 32;
    const auto newest = static_cast<double> (engine.getMemory().getRecordLength() - 1);
    const auto oldest = -static_cast<double> (DelayMemory::guardSamples);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.prepare (specOf (sampleRate, blockSize, channels));
        settings.freeze = false;
        settings.grains.pitch = 0.0f;
        settings.grains.direction = 0.5f;
        settings.grains.length = 1.0f;
        setDelay (0.3f);
        run (200, noise);

        settings.freeze = true;
        settings.grains.pitch = c.pitch;
        settings.grains.direction = c.direction;
        settings.grains.delayWarp = c.warp;
        settings.grains.length = c.length;
        setDelay (c.delay);
        int grainBlocks = 0;
        for (int block = 0; block < 800; ++block)
        {
            run (1, noise);
            for (const auto index : playing())
            {
                const auto& grain = engine.getPool()[index];
                const auto moved = engine.getMemory().getClock() - grain.getFrameClock();
                const auto from = grain.getPosition() - static_cast<double> (moved);
                const auto to = from + grain.getRemaining() * grain.getRate();
                ASSERT_GE (std::min (from, to), oldest) << "block " << block << ", voice " << index;
                ASSERT_LE (std::max (from, to), newest) << "block " << block << ", voice " << index;
                ++grainBlocks;
            }
        }
        EXPECT_GT (grainBlocks, 800 * 16);
    }
}

// Recording goes on from where it stopped, and where the held audio and the new input meet the
// recording joins them without a step larger than the signal's own.
TEST_F (EngineTest, ThawedTheRecordingGoesOnFromItsNewestSampleWithoutAStep)
{
    constexpr int recordedBlocks = 40;
    run (recordedBlocks, sine);
    const auto& memory = engine.getMemory();
    const auto length = memory.getBuffer().getNumSamples();
    const auto heldNewest = (memory.getBasePosition() + memory.getRecordLength() - 1) % length;

    settings.freeze = true;
    run (37, sine);
    settings.freeze = false;
    // Resumed a quarter period out of phase with where the held sine stopped.
    const auto resumedAt = recordedBlocks * blockSize + static_cast<int> (sampleRate / sineHz / 4);
    render (engine, settings, 3, sine, resumedAt);

    const auto newest = (memory.getBasePosition() + memory.getRecordLength() - 1) % length;
    EXPECT_EQ (newest, (heldNewest + 3 * blockSize) % length);
    EXPECT_EQ (memory.getBuffer().getSample (0, newest), sine (resumedAt + 3 * blockSize - 1));

    const auto span = static_cast<int> (sampleRate / sineHz);
    auto largestStep = 0.0f;
    for (int i = -span; i < span; ++i)
    {
        const auto at = (heldNewest + i + length) % length;
        const auto step =
            memory.getBuffer().getSample (0, (at + 1) % length) - memory.getBuffer().getSample (0, at);
        largestStep = std::max (largestStep, std::abs (step));
    }
    EXPECT_LT (largestStep, 1.5f * largestSineStep());
}
