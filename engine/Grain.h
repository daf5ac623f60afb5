#pragma once

#include "engine/DelayMemoryView.h"
#include "engine/GrainBlock.h"
#include "engine/GrainState.h"
#include "engine/LiveParameter.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <random>

// One voice of the grain pool: a windowed, interpolated read of the delay memory at its own
// rate, gain and pan.
//
// Threads: the worker writes the drawn fields only while the state is Requested and hands
// them over by exchanging the state to Playing; the audio thread reads and advances them only
// while the grain is Playing. Nothing here allocates after construction.
class Grain
{
public:
    Grain (juce::AudioProcessorValueTreeState& parameters, double sampleRate, juce::uint32 maxBlockSize,
           juce::uint64 recordLength);

    Grain (const Grain&) = delete;
    Grain& operator= (const Grain&) = delete;

    // Worker side: draws rate, direction, start, length, gain and pan, then marks it Playing.
    void draw (const PublishedValues& published);

    // Audio side: the memory moved by n samples under the grain.
    void shift (int numSamples) noexcept;

    // Audio side, around the rendering of one block (GrainRenderer, possibly on several
    // threads): beginBlock takes a pending fade-out request and describes what the grain plays
    // in a block of numSamples over numChannels; finishBlock advances the grain past it.
    GrainBlock beginBlock (int numSamples, int numChannels) noexcept;
    void finishBlock (const GrainBlock& block) noexcept;

    // What the grain would play in such a block now, without taking the fade-out request.
    GrainBlock describeBlock (int numSamples, int numChannels) const noexcept;

    void seed (std::uint32_t value) { generator.seed (value); }

    std::atomic<int> state { Idle };
    std::atomic<bool> fadeOutRequest { false };

    int getStartPosition() const noexcept { return startPosition; }
    int getRemaining() const noexcept { return remaining; }
    double getRate() const noexcept { return rate; }
    double getPosition() const noexcept { return position; }
    float getAmplitude() const noexcept { return amplitude; }
    float getPan() const noexcept { return pan; }

private:
    struct Parameters
    {
        explicit Parameters (juce::AudioProcessorValueTreeState& tree);

        LiveParameter density, length, pitch, delayWarp, stereoSpread, feedback2, pitchSpread, pan, direction;
    };

    double drawUnit() { return unit (generator); }
    int lengthFor (double r2, float lengthFactor) const;
    void keepWithinRecording();
    float amplitudeFor (double r1) const;

    const Parameters parameters;
    const juce::uint32 maxBlockSize;
    const double fadeLength;
    const juce::uint64 recordLength;

    int startPosition = 0;
    int remaining = 0;
    double rate = 1.0;
    double position = 0.0;
    float amplitude = 0.0f;
    float pan = 0.5f;
    PublishedValues drawnWith;

    std::mt19937 generator;
    std::uniform_real_distribution<double> unit { 0.0, 1.0 };
};
