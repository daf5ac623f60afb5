#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace id = ParameterIds;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr std::uint32_t grainSeed = 23;
// Long enough for sound to reach every position of the ten-second delay memory.
constexpr double soundSeconds = 11.0;
// How far past the reported tail the output must stay silent.
constexpr double silentCheckSeconds = 2.0;
// How far past the finite tail a recirculating feedback must still sound.
constexpr double recirculationCheckSeconds = 1.0;

struct Setting
{
    const char* id;
    float value;
};

struct TailCase
{
    const char* name;
    std::vector<Setting> whileSounding;
    // Applied as the input stops, just before the host asks for the tail.
    std::vector<Setting> atStop;
    // Infinite tail expected: the output must outlast any finite bound.
    bool recirculates;
    // The sound lasts at least this long after the stop, so any shorter tail would cut it off.
    double soundsForAtLeastSeconds;
};

// Grains that read as far back as the memory allows: the longest delay spread over its full
// width, the longest grains, an octave down (the read position falls behind) and half of them
// reversed (reading backwards through the memory).
const std::vector<Setting> farGrains { { id::delay, 4.0f },
                                       { id::delayWarp, 1.0f },
                                       { id::length, 2.0f },
                                       { id::pitch, -12.0f },
                                       { id::direction, 0.5f } };

std::vector<Setting> farGrainsWith (std::vector<Setting> extra)
{
    extra.insert (extra.begin(), farGrains.begin(), farGrains.end());
    return extra;
}

// A slow host tempo: a whole-note delay then lasts eight seconds, the longest the echo line
// holds.
class SlowTempo : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        constexpr double bpm = 30.0;
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

// The processor rendering offline (grains drawn at each block start) with fixed grain seeds,
// fed noise and then silence.
class TailRun
{
public:
    TailRun()
    {
        processor.setPlayHead (&playHead);
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.seedGenerators (grainSeed);
    }

    void apply (const std::vector<Setting>& settings)
    {
        for (const auto& setting : settings)
            nimbra::test::setParameter (processor.getValueTreeState(), setting.id, setting.value);
    }

    void feedNoise (double seconds)
    {
        for (int block = 0; block < blocksIn (seconds); ++block)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            process();
        }
    }

    // Feeds silence and returns the seconds from its start to the end of the last non-zero
    // output sample.
    double lastSoundWithin (double seconds)
    {
        int lastSound = 0;
        for (int block = 0; block < blocksIn (seconds); ++block)
        {
            buffer.clear();
            process();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (buffer.getSample (c, i) != 0.0f)
                        lastSound = std::max (lastSound, block * blockSize + i + 1);
        }
        return lastSound / sampleRate;
    }

    SlowTempo playHead;
    NimbraAudioProcessor processor;

private:
    static int blocksIn (double seconds)
    {
        return static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
    }

    void process()
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::Random random { 5 };
};

class TailLengthTest : public testing::TestWithParam<TailCase>
{
};
} // namespace

TEST_P (TailLengthTest, OutputFallsSilentWithinTheReportedTailAndNotBefore)
{
    const auto& tailCase = GetParam();
    TailRun run;
    const auto finiteTail = run.processor.getTailLengthSeconds();
    ASSERT_TRUE (std::isfinite (finiteTail));

    run.apply (tailCase.whileSounding);
    run.feedNoise (soundSeconds);
    run.apply (tailCase.atStop);
    const auto reported = run.processor.getTailLengthSeconds();

    if (tailCase.recirculates)
    {
        EXPECT_TRUE (std::isinf (reported)) << reported;
        const auto listened = finiteTail + recirculationCheckSeconds;
        EXPECT_GT (run.lastSoundWithin (listened), finiteTail);
        return;
    }

    ASSERT_EQ (reported, finiteTail);
    const auto lastSound = run.lastSoundWithin (reported + silentCheckSeconds);
    EXPECT_LE (lastSound, reported);
    EXPECT_GE (lastSound, tailCase.soundsForAtLeastSeconds);
}

// The first three stop with both feedbacks at zero, the next two with one still up, the last
// with the memory frozen as the input stops: its grains play the held noise for ever.
const TailCase tailCases[] {
    { "Defaults", {}, {}, false, 0.2 },
    // Forward grains start up to eight seconds back; slowed and reversed ones read further.
    { "FarGrains", farGrains, {}, false, 8.0 },
    // The echo stage's feedback glides down while the line goes on returning echoes from eight
    // seconds back, which far grains then replay from the memory: the sound outlasts the memory
    // and the echo line together.
    { "EchoFeedbackLoweredAtTheStop",
      farGrainsWith ({ { id::bpmSnap, 1.0f }, { id::delayBpm, 7.0f }, { id::feedback1, 0.99f } }),
      { { id::feedback1, 0.0f } },
      false,
      20.0 },
    { "EchoFeedbackUp", { { id::delay, 4.0f }, { id::feedback1, 0.5f } }, {}, true, 0.0 },
    { "GrainFeedbackUp", { { id::feedback2, 0.99f } }, {}, true, 0.0 },
    { "Frozen", {}, { { id::freeze, 1.0f } }, true, 0.0 },
};

INSTANTIATE_TEST_SUITE_P (Settings, TailLengthTest, testing::ValuesIn (tailCases),
                          [] (const testing::TestParamInfo<TailCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });
