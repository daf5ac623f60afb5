// The whole processor chain, rendered offline from one seed over a table of settings, hashed and
// compared with digests recorded in tests/plugin/golden/. Reorganising the engine or the block
// chain must not change one bit of what a listener hears; a digest changes only with a
// deliberate change of the sound, and then the new digests are recorded with the reason.

#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/engine/ScopedKernel.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace id = ParameterIds;

constexpr double sampleRate = 48000.0;
constexpr double changedSampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 280; // about three seconds
constexpr std::uint32_t grainSeed = 2024;

// 64-bit FNV-1a over the bytes of the output samples, block by block and channel by channel.
class Digest
{
public:
    void add (const float* samples, int numSamples)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (samples);
        for (size_t i = 0; i < static_cast<size_t> (numSamples) * sizeof (float); ++i)
        {
            value ^= bytes[i];
            value *= prime;
        }
    }

    std::string hex() const
    {
        return juce::String::toHexString (static_cast<juce::int64> (value))
            .paddedLeft ('0', 16)
            .toStdString();
    }

private:
    static constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t prime = 0x100000001b3ull;
    std::uint64_t value = offsetBasis;
};

// A host transport that plays on from an arbitrary song position at a fixed tempo.
class RollingPlayHead : public juce::AudioPlayHead
{
public:
    RollingPlayHead (double tempo, juce::int64 firstSample)
        : bpm (tempo)
        , samples (firstSample)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        info.setIsPlaying (true);
        return info;
    }

    void advance (int numSamples) { samples += numSamples; }

private:
    double bpm;
    juce::int64 samples;
};

struct Change
{
    int atBlock;
    const char* parameterId;
    float value;
};

struct Case
{
    const char* name;
    std::vector<Change> changes;
    bool mono = false;
    bool tempoSync = false;
    int clearAtBlock = -1;
    int newRateAtBlock = -1;
};

std::vector<Case> cases()
{
    return {
        { "defaults", {} },
        { "tempo sync with snap",
          { { 0, id::bpmSnap, 1.0f },
            { 0, id::delayBpm, 3.0f },
            { 0, id::direction, 0.5f },
            { 0, id::delayWarp, 0.3f },
            { 0, id::density, 24.0f },
            { 0, id::feedback1, 0.4f },
            { 140, id::delayBpm, 1.0f } },
          false,
          true },
        { "reverse",
          { { 0, id::direction, 1.0f },
            { 0, id::length, 0.5f },
            { 0, id::delay, 0.35f },
            { 0, id::delayWarp, 0.6f } } },
        { "pitch",
          { { 0, id::pitch, 7.0f },
            { 0, id::pitchSpread, 0.5f },
            { 0, id::stereoSpread, 0.6f },
            { 0, id::pan, 0.3f },
            { 0, id::density, 48.0f },
            { 150, id::pitch, -12.0f } } },
        { "both feedbacks",
          { { 0, id::feedback1, 0.6f },
            { 0, id::feedback2, 0.5f },
            { 0, id::delay, 0.3f },
            { 0, id::dryWet, 0.7f },
            { 120, id::delay, 0.12f },
            { 200, id::feedback2, 0.9f } } },
        { "filters gliding",
          { { 0, id::loPassFreq, 1500.0f },
            { 0, id::hiPassFreq, 200.0f },
            { 0, id::dryWet, 0.5f },
            { 0, id::preWidth, 0.4f },
            { 0, id::inputGain, 4.0f },
            { 100, id::loPassFreq, 9000.0f },
            { 102, id::loPassFreq, 600.0f },
            { 160, id::hiPassFreq, 40.0f },
            { 200, id::outputGain, -9.0f } } },
        { "mono", { { 0, id::density, 32.0f }, { 0, id::pitch, -5.0f }, { 0, id::direction, 0.3f } }, true },
        { "sample-rate change",
          { { 0, id::density, 20.0f }, { 0, id::feedback2, 0.4f }, { 0, id::loPassFreq, 5000.0f } },
          false,
          false,
          -1,
          130 },
        { "clear action",
          { { 0, id::density, 32.0f },
            { 0, id::delay, 1.0f },
            { 0, id::feedback1, 0.5f },
            { 0, id::feedback2, 0.6f } },
          false,
          false,
          150 },
    };
}

// Stereo noise whose channels differ, so width, pan and the echo see a real stereo image.
void fillInput (juce::AudioBuffer<float>& buffer, int block)
{
    juce::Random random { 1000 + block };
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() - 0.5f) * (c == 0 ? 0.8f : 0.5f));
}

std::string render (const Case& setting, bool multiThreading)
{
    NimbraAudioProcessor processor;
    const auto numChannels = setting.mono ? 1 : 2;
    if (setting.mono)
    {
        const juce::AudioProcessor::BusesLayout mono { { juce::AudioChannelSet::mono(),
                                                         juce::AudioChannelSet::disabled() },
                                                       { juce::AudioChannelSet::mono() } };
        EXPECT_TRUE (processor.setBusesLayout (mono));
    }

    constexpr double tempo = 103.0;
    constexpr juce::int64 songPosition = 987654;
    RollingPlayHead playHead { tempo, songPosition };
    if (setting.tempoSync)
        processor.setPlayHead (&playHead);

    // Seeded once, before the first preparation, as an offline render tool would: every
    // preparation after it rebuilds the voices from the same seed.
    processor.seedGenerators (grainSeed);
    processor.setNonRealtime (true);
    const auto prepare = [&] (double rate)
    {
        processor.prepareToPlay (rate, blockSize);
        processor.multiThreading = multiThreading;
    };
    prepare (sampleRate);

    Digest digest;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        for (const auto& change : setting.changes)
            if (change.atBlock == block)
                nimbra::test::setParameter (processor.getValueTreeState(), change.parameterId, change.value);
        if (block == setting.newRateAtBlock)
            prepare (changedSampleRate);
        if (block == setting.clearAtBlock)
            processor.clearDelays();

        fillInput (buffer, block);
        processor.processBlock (buffer, midi);
        playHead.advance (blockSize);
        for (int c = 0; c < numChannels; ++c)
            digest.add (buffer.getReadPointer (c), blockSize);
    }
    processor.setPlayHead (nullptr);
    return digest.hex();
}

std::map<std::string, std::string> recordedDigests()
{
    std::map<std::string, std::string> digests;
    juce::StringArray lines;
    juce::File (NIMBRA_WHOLE_CHAIN_DIGESTS).readLines (lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;
        digests[line.upToLastOccurrenceOf (" ", false, false).trim().toStdString()] =
            line.fromLastOccurrenceOf (" ", false, false).trim().toStdString();
    }
    return digests;
}
} // namespace

// Serial and parallel grain rendering, and every grain kernel this processor runs, give the same
// output bit for bit, so all of them answer to the one recorded digest of each case, on any
// machine.
TEST (WholeChainGolden, RendersMatchTheRecordedDigestsOnEveryPath)
{
    const auto recorded = recordedDigests();
    for (const auto& setting : cases())
    {
        const auto expected = recorded.find (setting.name);
        ASSERT_NE (expected, recorded.end()) << "no recorded digest for \"" << setting.name << "\"";
        for (const auto path : { GrainRenderer::CodePath::baseline, GrainRenderer::CodePath::avx512 })
        {
            if (!GrainRenderer::isSupported (path))
                continue;
            const nimbra::test::ScopedKernel kernel (GrainRenderer::kernelFor (path));
            for (const auto multiThreading : { false, true })
                EXPECT_EQ (render (setting, multiThreading), expected->second)
                    << setting.name << ", kernel path " << static_cast<int> (path)
                    << (multiThreading ? ", parallel" : ", serial");
        }
    }
}
