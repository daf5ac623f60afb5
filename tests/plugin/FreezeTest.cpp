// "Freeze" through the whole processor, as a host drives it: switching it on and off adds no
// click, and the grains play the same held material for as long as it stays on.

#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace id = ParameterIds;
using nimbra::test::setParameter;

constexpr double sampleRate = 48000.0;
constexpr std::uint32_t grainSeed = 31;

// A processor rendering offline with fixed grain seeds, fed a sine, keeping what it played.
class FreezeRun
{
public:
    explicit FreezeRun (int blockLength)
        : blockSize (blockLength)
    {
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.seedGenerators (grainSeed);
    }

    void set (const char* parameterId, float value)
    {
        setParameter (processor.getValueTreeState(), parameterId, value);
    }

    // Plays seconds of a sine of the given frequency (continuing its phase from the start of
    // the run) and appends channel 0 of the output to `played` when keep is set.
    void play (double seconds, double hz, bool keep = true)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto numBlocks = static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
        for (int block = 0; block < numBlocks; ++block, position += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i,
                                      level * static_cast<float> (std::sin (
                                                  juce::MathConstants<double>::twoPi * hz *
                                                  static_cast<double> (position + i) / sampleRate)));
            processor.processBlock (buffer, midi);
            if (keep)
                played.insert (played.end(), buffer.getReadPointer (0),
                               buffer.getReadPointer (0) + blockSize);
        }
    }

    int samplesPlayed() const { return static_cast<int> (played.size()); }

    static constexpr float level = 0.5f;
    NimbraAudioProcessor processor;
    std::vector<float> played;

private:
    const int blockSize;
    juce::int64 position = 0;
};

float largestStep (const std::vector<float>& samples, int from, int to)
{
    auto largest = 0.0f;
    for (auto i = std::max (from, 1); i < to; ++i)
        largest = std::max (
            largest, std::abs (samples[static_cast<size_t> (i)] - samples[static_cast<size_t> (i - 1)]));
    return largest;
}

double rms (const std::vector<float>& samples, int from, int to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
    {
        const auto sample = static_cast<double> (samples[static_cast<size_t> (i)]);
        sum += sample * sample;
    }
    return std::sqrt (sum / (to - from));
}

// The power of one frequency in the samples, averaged over short pieces (the Goertzel
// algorithm over each): the pieces' own phases, which a cloud of grains keeps changing, do not
// matter.
double powerAt (double hz, const std::vector<float>& samples, int from, int to)
{
    constexpr int pieceLength = 4800;
    const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * hz / sampleRate);
    double sum = 0.0;
    int pieces = 0;
    for (auto piece = from; piece + pieceLength <= to; piece += pieceLength, ++pieces)
    {
        double previous = 0.0, beforePrevious = 0.0;
        for (auto i = piece; i < piece + pieceLength; ++i)
        {
            const auto current = static_cast<double> (samples[static_cast<size_t> (i)]) +
                                 coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        sum +=
            previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    }
    return sum / std::max (1, pieces);
}
} // namespace

// The largest step between neighbouring output samples around each switch (from just before it
// to well after the grains that straddle it, and those that later read across the place where
// the recording stopped and went on) stays within the largest step of the steady sound before,
// give or take the cloud's own variation. A recording that goes on with a jump from the held
// audio to the new input shows as steps of twice that and more.
TEST (Freeze, SwitchingOnAndOffAddsNoStepBeyondTheSignalsOwn)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        // Blocks shorter than the join after a hold record it over several.
        int blockSize = 512;
    };
    const Case cases[] = {
        { "defaults", {} },
        { "defaults, short blocks", {}, 64 },
        { "a fifth up, half reversed",
          { { id::pitch, 7.0f }, { id::direction, 0.5f }, { id::delayWarp, 0.3f } } },
        { "an octave down, long grains, both feedbacks",
          { { id::pitch, -12.0f },
            { id::length, 2.0f },
            { id::delay, 0.5f },
            { id::feedback1, 0.5f },
            { id::feedback2, 0.6f } } },
    };
    constexpr double hz = 220.0;
    constexpr double steadySeconds = 20.0;
    constexpr double settleSeconds = 1.0;
    constexpr double afterSwitchSeconds = 2.0;
    constexpr double beforeSwitchSeconds = 0.01;
    constexpr int switches = 8;
    constexpr float cloudVariation = 1.25f;
    const auto samples = [] (double seconds) { return static_cast<int> (seconds * sampleRate); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FreezeRun run { c.blockSize };
        for (const auto& setting : c.settings)
            run.set (setting.id, setting.value);

        run.play (steadySeconds, hz);
        const auto own = largestStep (run.played, samples (settleSeconds), run.samplesPlayed());
        ASSERT_GT (own, 0.0f);

        for (int n = 0; n < switches; ++n)
        {
            const auto freeze = n % 2 == 0;
            SCOPED_TRACE ("switch " + std::to_string (n) + (freeze ? " on" : " off"));
            const auto switchedAt = run.samplesPlayed();
            run.set (id::freeze, freeze ? 1.0f : 0.0f);
            run.play (afterSwitchSeconds, hz);
            const auto step =
                largestStep (run.played, switchedAt - samples (beforeSwitchSeconds), run.samplesPlayed());
            EXPECT_LE (step, cloudVariation * own) << "own " << own;
        }
    }
}

// Ten minutes frozen, offline: one second of a sine is held, another sine plays all the while.
// Minute by minute the output carries the held sine at the level it had in the first minute,
// with nothing of the new one: no decay, no silence, nothing recorded, and no grain drifting
// into the cleared memory that lies beyond the held second.
TEST (Freeze, TenMinutesFrozenPlayTheSameHeldMaterial)
{
    constexpr double heldHz = 330.0;
    constexpr double newHz = 1000.0;
    constexpr double frozenSeconds = 600.0;
    constexpr double windowSeconds = 60.0;
    constexpr double levelToleranceDb = 1.0;
    constexpr double newSineAtMostDb = -30.0;

    FreezeRun run { 4096 };
    run.play (1.0, heldHz, false);
    run.set (id::freeze, 1.0f);
    run.play (frozenSeconds, newHz);

    const auto window = static_cast<int> (windowSeconds * sampleRate);
    const auto firstLevel = rms (run.played, 0, window);
    const auto firstHeld = powerAt (heldHz, run.played, 0, window);
    ASSERT_GT (firstLevel, 0.05);
    const auto decibels = [] (double ratio) { return 10.0 * std::log10 (ratio); };
    for (int from = 0; from + window <= run.samplesPlayed(); from += window)
    {
        SCOPED_TRACE ("from " + std::to_string (from / sampleRate) + " s");
        EXPECT_NEAR (decibels (juce::square (rms (run.played, from, from + window) / firstLevel)), 0.0,
                     levelToleranceDb);
        EXPECT_NEAR (decibels (powerAt (heldHz, run.played, from, from + window) / firstHeld), 0.0,
                     levelToleranceDb);
        EXPECT_LT (decibels (powerAt (newHz, run.played, from, from + window) / firstHeld), newSineAtMostDb);
    }
}

// A preset load clears the delay memory so that the new sound starts from silence; a frozen
// memory is the user's to keep, and its grains go on with the preset's settings.
TEST (Freeze, APresetLoadKeepsAFrozenMemory)
{
    for (const auto frozen : { false, true })
    {
        SCOPED_TRACE (frozen ? "frozen" : "recording");
        FreezeRun run { 512 };
        run.play (1.0, 220.0, false);
        run.set (id::freeze, frozen ? 1.0f : 0.0f);
        run.play (0.1, 220.0, false);
        run.processor.clearDelays();
        run.play (0.1, 0.0);
        EXPECT_EQ (run.processor.getChain().getEngine().isSilent(), !frozen);
    }
}
