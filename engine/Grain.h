#pragma once

#include "engine/GrainBlock.h"
#include "engine/GrainRequest.h"
#include "engine/GrainState.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <random>

// One voice of the grain pool: a windowed, interpolated read of the delay memory at its own
// rate, gain and pan.
//
// Threads: the audio thread requests, draws, advances and retires the voice; render threads
// only ever see the GrainBlock copies it hands them. Nothing here allocates.
//
// Aligned to a cache line, so that in the pool's array the fields every block touches (first
// below) sit in one line of their own voice.
class alignas (64) Grain
{
public:
    // An idle voice; prepare gives it its format.
    Grain() = default;

    Grain (const Grain&) = delete;
    Grain& operator= (const Grain&) = delete;

    // Outside processing: an idle voice for this format; a sounding grain stops at once.
    void prepare (double sampleRate, juce::uint32 maxBlockSize, juce::uint64 recordLength) noexcept;

    GrainState getState() const noexcept
    {
        // Relaxed: see the state word's declaration.
        return state.load (std::memory_order_relaxed);
    }

    // Audio side, on an Idle or Finished voice: asks for a grain drawn with these values.
    void request (const GrainRequest& values) noexcept;
    // Audio side, on a Finished voice that is no longer wanted.
    void release() noexcept;

    // Audio side, on a Requested voice: draws rate, direction, start, length, gain and pan from
    // the request and five uniform random numbers of the voice's own generator, then marks the
    // voice Playing.
    void draw (std::mt19937& generator) noexcept;

    // Audio side, on a Playing voice: the memory moved by n samples under the grain.
    void shift (int numSamples) noexcept;
    // Audio side, on a Playing voice: the grain ends before its read would leave the recorded
    // range, with the memory moving on under it or, frozen, standing still (see the definition).
    void keepWithinRecording (bool frozen) noexcept;
    // Audio side, on a Playing voice: the clear action ends the grain with one fade-out.
    void fadeOut() noexcept;
    // Audio side, on a Playing voice: what it plays in a block of numSamples over numChannels
    // (rendered by GrainRenderer, possibly on several threads), and the step past that block.
    GrainBlock describeBlock (int numSamples, int numChannels) const noexcept;
    void finishBlock (const GrainBlock& block) noexcept;
    // Audio side, on a Playing voice: the step past a block of numSamples it was not rendered
    // in (it would have added nothing), exactly as finishBlock after rendering it.
    void skipBlock (int numSamples) noexcept;

    int getStartPosition() const noexcept { return startPosition; }
    int getRemaining() const noexcept { return remaining; }
    double getPosition() const noexcept { return position; }
    double getRate() const noexcept { return rate; }
    float getAmplitude() const noexcept { return amplitude; }
    float getPan() const noexcept { return pan; }

private:
    int lengthFor (double r2) const noexcept;
    void keepWithinMovingRecording() noexcept;
    void keepWithinHeldRecording() noexcept;
    float amplitudeFor (double r1) const noexcept;
    // How many samples of a block of numSamples the grain plays, and the step past them.
    int samplesPlayedIn (int numSamples) const noexcept { return std::min (numSamples, remaining); }
    void advance (int samplesPlayed) noexcept;

    // What every block's bookkeeping reads and writes comes first.
    //
    // Written and read by the audio thread alone while it processes; atomic so that a test or a
    // benchmark may look at a voice from another thread between blocks.
    std::atomic<GrainState> state { Idle };
    int startPosition = 0;
    int remaining = 0;
    double rate = 1.0;
    double position = 0.0;
    float amplitude = 0.0f;
    float pan = 0.5f;

    juce::uint32 maxBlockSize = 0;
    double fadeLength = 0.0;
    juce::uint64 recordLength = 0;
    GrainRequest requested;
};
