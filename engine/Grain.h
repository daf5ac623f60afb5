#pragma once

#include "engine/DelayMemoryView.h"
#include "engine/FadeTable.h"
#include "engine/GrainBlock.h"
#include "engine/GrainRequest.h"
#include "engine/GrainState.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>

// One voice of the grain pool: a windowed, interpolated read of the delay memory at its own
// rate, gain and pan.
//
// A grain lives in the coordinates of the memory as it stood when it started (its frame: relative
// position R - 1 is the sample before its first, so a grain that starts d positions back plays
// with a delay of d samples). The memory moves on under it, which the
// voice follows through the memory's clock at that moment, so its read positions never shift:
// sample j of the grain reads startPosition + j * rate of its frame, however its life is cut
// into blocks.
//
// Threads: the audio thread draws, advances and retires the voice; render threads only ever see
// the GrainBlock copies it hands them. Nothing here allocates.
//
// Aligned to a cache line, so that in the pool's array the fields every block touches (first
// below) sit in one line of their own voice.
class alignas (64) Grain
{
public:
    // The longest stretch the engine processes at once: GrainEngine takes longer blocks in
    // pieces of this length.
    static constexpr int maxPieceSamples = 512;
    // No grain reads a position recorded less than this many samples before the sample it plays:
    // a piece plus the interpolator's reach. Every read then lies before the piece that plays
    // it, whose recording and "Feedback 2" write-back are complete whatever the block size.
    static constexpr int closestReadSamples = maxPieceSamples + 3;
    // A voice stays busy at least this long per grain, even with a grain that sounds shorter or
    // not at all (one that would leave the recording at once): the draws a voice makes, and the
    // stretches of output it hands over, are bounded per piece.
    static constexpr int shortestSlotSamples = 32;

    // An idle voice; prepare gives it its format.
    Grain() = default;

    Grain (const Grain&) = delete;
    Grain& operator= (const Grain&) = delete;

    // Outside processing: an idle voice for this format, fading with fade (which must outlive
    // the voice's use of it); a sounding grain stops at once.
    void prepare (const FadeTable& fade, juce::uint64 recordLength) noexcept;

    GrainState getState() const noexcept
    {
        // Relaxed: see the state word's declaration.
        return state.load (std::memory_order_relaxed);
    }

    // Audio side, on an Idle voice: asks for a grain, drawn where the voice next plays.
    void request() noexcept;
    // Audio side, on a Finished voice that is no longer wanted.
    void release() noexcept;

    // Audio side, on a Requested or Finished voice: draws rate, direction, start, length, gain
    // and pan from the request and five uniform random numbers of the voice's own generator,
    // then marks the voice Playing. frameClock is the memory's clock in the grain's frame.
    void draw (const GrainRequest& values, std::mt19937& generator, std::int64_t frameClock) noexcept;

    // Audio side, on a Playing voice: the grain ends before its read would leave the recorded
    // range, with the memory moving on under it or, frozen, standing still (see the
    // definition); memoryClock is the memory's clock now.
    void keepWithinRecording (bool frozen, std::int64_t memoryClock) noexcept;
    // Audio side, on a Playing voice: the clear action ends the grain with one fade-out.
    void fadeOut() noexcept;

    // Audio side, on a Playing voice: samples until the voice is free again, and how many of
    // them still sound.
    int samplesLeft() const noexcept { return slotLength - played; }
    int soundLeft() const noexcept { return std::max (0, length - played); }
    // Audio side, on a Playing voice: what its next numSamples of sound are, landing at
    // outputOffset of an output of numChannels (rendered by GrainRenderer, possibly on several
    // threads), read from memory as it stands at memoryClock.
    GrainBlock describe (int outputOffset, int numSamples, int numChannels, const DelayMemoryView& memory,
                         std::int64_t memoryClock) const noexcept;
    // Audio side, on a Playing voice: the step past numSamples of its slot.
    void advance (int numSamples) noexcept;

    // In the grain's frame: its first read position and the one of its next sample.
    int getStartPosition() const noexcept { return startPosition; }
    double getPosition() const noexcept { return startPosition + played * rate; }
    // The memory's clock in the grain's frame: relative positions now are the frame's, less
    // how far the memory has moved since.
    std::int64_t getFrameClock() const noexcept { return frameClock; }
    // Samples of sound still to come (none or fewer when the grain is done).
    int getRemaining() const noexcept { return length - played; }
    int getPlayed() const noexcept { return played; }
    double getRate() const noexcept { return rate; }
    float getAmplitude() const noexcept { return amplitude; }
    float getPan() const noexcept { return pan; }

private:
    int lengthFor (double r2) const noexcept;
    void keepWithinMovingRecording (double now) noexcept;
    void keepWithinHeldRecording (double now) noexcept;
    float amplitudeFor (double r1) const noexcept;
    // The slot follows the grain's length; a voice whose slot is over is Finished.
    void fitSlot() noexcept;

    // What every block's bookkeeping reads and writes comes first.
    //
    // Written and read by the audio thread alone while it processes; atomic so that a test or a
    // benchmark may look at a voice from another thread between blocks.
    std::atomic<GrainState> state { Idle };
    int played = 0;
    int length = 0;
    int slotLength = 0;
    int startPosition = 0;
    double rate = 1.0;
    std::int64_t frameClock = 0;
    float amplitude = 0.0f;
    float pan = 0.5f;

    double fadeLength = 0.0;
    const double* fadeWindow = nullptr;
    juce::uint64 recordLength = 0;
    GrainRequest requested;
};
