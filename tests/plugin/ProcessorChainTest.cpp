#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/BufferHelpers.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
namespace id = ParameterIds;
using nimbra::test::setParameter;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr std::uint32_t grainSeed = 11;

class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

class ProcessorChain : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every run draws the same grains, whichever thread draws them.
        processor.seedGenerators (grainSeed);
        processor.prepareToPlay (sampleRate, blockSize);
        // The gains start at zero and ramp to their targets over the first 10 ms.
        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            process (silence);
        }
    }

    void set (const char* parameterId, float value)
    {
        setParameter (processor.getValueTreeState(), parameterId, value);
    }

    juce::AudioBuffer<float> noiseBlock (int channels, int length, int seed = 1)
    {
        juce::Random random { seed };
        juce::AudioBuffer<float> buffer (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Feeds blocks of noise and checks every output sample is a finite number.
    void expectFiniteOutput (int numBlocks, int channels, int length)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            auto buffer = noiseBlock (channels, length, b);
            process (buffer);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << b;
        }
    }

    static bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    NimbraAudioProcessor processor;
};
} // namespace

// Once the mix has moved there (across the block that brought the change), a fully dry mix passes
// the input exactly.
TEST_F (ProcessorChain, DryOnlyMixPassesTheInputExactly)
{
    set (id::dryWet, 0.0f);
    set (id::feedback1, 0.7f);
    auto moving = noiseBlock (2, blockSize);
    process (moving);
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = noiseBlock (2, blockSize, block);
        const juce::AudioBuffer<float> original { buffer };
        process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
    }
}

TEST_F (ProcessorChain, FullyWetOutputIsTheGrainsAlone)
{
    set (id::density, 32.0f);
    set (id::delay, 0.01f);
    juce::AudioBuffer<float> silence (2, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        silence.clear();
        process (silence);
        EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
    }

    processor.setNonRealtime (true);
    float loudest = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        auto buffer = noiseBlock (2, blockSize, block);
        process (buffer);
        loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
    }
    EXPECT_GT (loudest, 0.01f);
    EXPECT_GT (processor.inputLevel.load(), 0.1f);
    EXPECT_GT (processor.outputLevel.load(), 0.0f);
}

// A host tempo that is missing or makes no sense plays the tempo-synced delay at 120 BPM: the
// render is the same, bit for bit, as one at 120 BPM, and differs from one at 90 BPM.
TEST_F (ProcessorChain, UnusableHostTempoCountsAsOneHundredTwentyBpm)
{
    const auto renderAt = [this] (std::optional<double> tempo)
    {
        ScriptedPlayHead playHead;
        if (tempo.has_value())
            playHead.info.setBpm (*tempo);
        NimbraAudioProcessor target;
        target.setPlayHead (&playHead);
        target.setNonRealtime (true);
        target.seedGenerators (5);
        target.prepareToPlay (sampleRate, blockSize);
        setParameter (target.getValueTreeState(), id::bpmSnap, 1.0f);
        setParameter (target.getValueTreeState(), id::delayBpm, 3.0f);
        setParameter (target.getValueTreeState(), id::feedback1, 0.5f);
        setParameter (target.getValueTreeState(), id::delayWarp, 0.0f);

        juce::AudioBuffer<float> output (2, 120 * blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 120; ++b)
        {
            auto buffer = noiseBlock (2, blockSize, b);
            target.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
        }
        target.setPlayHead (nullptr);
        return output;
    };
    const auto reference = renderAt (120.0);
    ASSERT_TRUE (allFinite (reference));
    const std::optional<double> unusable[] = { std::nullopt, 0.0, -90.0,
                                               std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity() };
    for (const auto tempo : unusable)
        EXPECT_TRUE (nimbra::test::identicalSamples (renderAt (tempo), reference)) << tempo.value_or (-1.0);
    EXPECT_FALSE (nimbra::test::identicalSamples (renderAt (90.0), reference));
}

TEST_F (ProcessorChain, NonFiniteInputNeverReachesTheDelayMemory)
{
    set (id::feedback1, 0.9f);
    set (id::feedback2, 0.9f);
    set (id::dryWet, 0.5f);
    processor.setNonRealtime (true);
    for (int block = 0; block < 50; ++block)
    {
        auto buffer = noiseBlock (2, blockSize, block);
        buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 7, std::numeric_limits<float>::infinity());
        buffer.setSample (1, 9, -std::numeric_limits<float>::infinity());
        process (buffer);
        ASSERT_TRUE (allFinite (buffer)) << block;
    }
    EXPECT_TRUE (allFinite (processor.getChain().getEngine().getMemory().getBuffer()));
}

TEST_F (ProcessorChain, PreWidthScalesTheSideSignal)
{
    struct Case
    {
        float width;
        float left;
        float right;
    };
    const Case cases[] = { { 1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 2.0f, 1.0f, -1.0f } };
    for (const auto& c : cases)
    {
        set (id::preWidth, c.width);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, blockSize);
        process (buffer);

        const auto& memory = processor.getChain().getEngine().getMemory();
        const auto& samples = memory.getBuffer();
        const auto newest =
            (memory.getBasePosition() + memory.getRecordLength() - 1) % samples.getNumSamples();
        EXPECT_FLOAT_EQ (samples.getSample (0, newest), c.left) << c.width;
        EXPECT_FLOAT_EQ (samples.getSample (1, newest), c.right) << c.width;
    }
}

TEST_F (ProcessorChain, SidechainChannelsCountAsSilentInTheLevels)
{
    const auto constant = [] (int channels)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, blockSize);
        return buffer;
    };

    auto stereo = constant (2);
    process (stereo);
    const auto stereoLevel = processor.inputLevel.load();
    EXPECT_NEAR (stereoLevel, 0.5f, 1.0e-4f);

    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (sampleRate, blockSize);
    auto withSidechain = constant (4);
    process (withSidechain);
    EXPECT_NEAR (processor.inputLevel.load(), stereoLevel / 2.0f, 1.0e-4f);
}

TEST_F (ProcessorChain, MonoBusRendersGrainsOnItsOneChannel)
{
    const juce::AudioProcessor::BusesLayout mono { { juce::AudioChannelSet::mono(),
                                                     juce::AudioChannelSet::disabled() },
                                                   { juce::AudioChannelSet::mono() } };
    ASSERT_TRUE (processor.setBusesLayout (mono));
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setNonRealtime (true);
    set (id::delay, 0.01f);

    float loudest = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        auto buffer = noiseBlock (1, blockSize, block);
        process (buffer);
        ASSERT_TRUE (allFinite (buffer));
        loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
    }
    EXPECT_GT (loudest, 0.01f);
}

TEST_F (ProcessorChain, SurvivesEveryFormatAndBlockLengthAHostMayUse)
{
    set (id::density, 64.0f);
    set (id::feedback2, 0.8f);
    struct Format
    {
        double rate;
        int maxBlock;
    };
    const Format formats[] = {
        { 44100.0, 1 }, { 48000.0, 64 }, { 88200.0, 333 }, { 96000.0, 4096 }, { 192000.0, 512 }
    };
    for (const auto& format : formats)
    {
        processor.prepareToPlay (format.rate, format.maxBlock);
        expectFiniteOutput (8, 2, format.maxBlock);
        expectFiniteOutput (8, 2, std::max (1, format.maxBlock / 3));
        expectFiniteOutput (2, 2, format.maxBlock * 2 + 1);
        expectFiniteOutput (1, 2, 0);
    }
}

// The host switches to an offline render after playback: from its first block on, every grain a
// block asks for is drawn on the audio thread before the block renders, so no voice is ever
// left waiting for the grain thread, and the voices the playback left waiting are drawn too.
// Short grains end within a few blocks, so voices are asked again throughout the run.
TEST_F (ProcessorChain, OfflineRendersDrawTheirGrainsWithoutWaiting)
{
    constexpr int density = 40;
    constexpr int numBlocks = 40;
    set (id::density, static_cast<float> (density));
    set (id::delay, 0.01f);
    processor.setNonRealtime (true);

    const auto& pool = processor.getChain().getEngine().getPool();
    for (int block = 0; block < numBlocks; ++block)
    {
        auto buffer = noiseBlock (2, blockSize, block);
        process (buffer);

        int playing = 0;
        for (int i = 0; i < pool.size(); ++i)
        {
            const auto state = pool[i].getState();
            playing += state == Playing ? 1 : 0;
            if (i < density)
            {
                ASSERT_TRUE (state == Playing || state == Finished) << "voice " << i << ", block " << block;
            }
            else
            {
                ASSERT_EQ (state, Idle) << "voice " << i << ", block " << block;
            }
        }
        // A grain lasts at least four blocks (half the shortest delay window), and each drawn
        // with these seeds longer, so after the first block every voice still plays.
        if (block == 0)
        {
            EXPECT_EQ (playing, density);
        }
    }
}

TEST_F (ProcessorChain, MultiThreadingFollowsTheUserSettingAtPrepare)
{
    EXPECT_TRUE (processor.multiThreading.load());
    processor.getSettings().set (id::multiThreading, false);
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_FALSE (processor.multiThreading.load());
    processor.getSettings().remove (id::multiThreading);
}

// One instance's choice is every open instance's, and closing an instance opened before the
// choice does not take it back.
TEST_F (ProcessorChain, ASettingChosenInOneInstanceHoldsForEveryInstance)
{
    {
        NimbraAudioProcessor openedBefore;
        processor.getSettings().set (id::multiThreading, false);
        openedBefore.prepareToPlay (sampleRate, blockSize);
        EXPECT_FALSE (openedBefore.multiThreading.load());
    }
    ql::cache::ValueFile reread { processor.getSettings().getFile() };
    ASSERT_TRUE (reread.loadFromDisk());
    EXPECT_FALSE (static_cast<bool> (reread.getWithDefault (id::multiThreading, true)));
    processor.getSettings().remove (id::multiThreading);
}

// The clear action is carried out by the audio thread at the start of the next block: the echo
// and the recording are silent from then on, so a silent block leaves the memory silent.
TEST_F (ProcessorChain, ClearActionSilencesTheDelayMemoryAtTheNextBlock)
{
    set (id::feedback1, 0.5f);
    for (int block = 0; block < 10; ++block)
    {
        auto buffer = noiseBlock (2, blockSize, block);
        process (buffer);
    }
    const auto& memory = processor.getChain().getEngine().getMemory().getBuffer();
    ASSERT_GT (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);

    processor.clearDelays();
    EXPECT_GT (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    process (silence);
    EXPECT_EQ (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);
}

// The pool may only change who computes the echo stage and the output stage's channels, never
// a bit of the result: a long run through every stage with both feedback paths, moving echo
// time and gliding filters, grains drawn on the audio thread from one seed.
TEST_F (ProcessorChain, ParallelProcessingGivesTheSerialOutputBitForBit)
{
    constexpr int longBlock = 512;
    constexpr int numBlocks = 400;
    constexpr std::uint32_t grainSeed = 77;
    struct Change
    {
        int atBlock;
        const char* parameterId;
        float value;
    };
    const Change script[] = {
        { 0, id::density, 128.0f },     { 0, id::feedback1, 0.7f },        { 0, id::feedback2, 0.6f },
        { 0, id::delay, 0.25f },        { 0, id::dryWet, 0.8f },           { 0, id::preWidth, 1.4f },
        { 0, id::loPassFreq, 3000.0f }, { 0, id::hiPassFreq, 200.0f },     { 0, id::inputGain, 6.0f },
        { 120, id::delay, 0.11f },      { 150, id::loPassFreq, 15000.0f }, { 180, id::hiPassFreq, 40.0f },
        { 250, id::feedback1, 0.95f },  { 300, id::loPassFreq, 800.0f },   { 320, id::outputGain, -6.0f },
    };

    const auto render = [&] (bool multiThreading)
    {
        NimbraAudioProcessor target;
        target.setNonRealtime (true);
        target.prepareToPlay (sampleRate, longBlock);
        target.multiThreading = multiThreading;
        target.seedGenerators (grainSeed);

        juce::AudioBuffer<float> output (2, numBlocks * longBlock);
        for (int b = 0; b < numBlocks; ++b)
        {
            for (const auto& change : script)
                if (change.atBlock == b)
                    setParameter (target.getValueTreeState(), change.parameterId, change.value);
            auto buffer = noiseBlock (2, longBlock, b);
            juce::MidiBuffer midi;
            target.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, b * longBlock, buffer, c, 0, longBlock);
        }
        return output;
    };

    const auto serial = render (false);
    const auto parallel = render (true);
    ASSERT_GT (serial.getMagnitude (0, serial.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (serial.getReadPointer (c), parallel.getReadPointer (c),
                                static_cast<size_t> (serial.getNumSamples()) * sizeof (float)),
                   0)
            << "channel " << c;
}
