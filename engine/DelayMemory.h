#pragma once

#include "engine/BlockRamp.h"
#include "engine/DelayMemoryView.h"

#include <juce_dsp/juce_dsp.h>

// The engine's circular recording of the last ten seconds of its input, plus a guard of 2048
// samples: S = R + 2048 samples per channel around a base index that advances with every block.
// Relative position p lives at (base + trunc(p)) mod S; after each block's record the newest
// sample sits at R - 1 and the oldest valid one at -2048.
//
// It also knows when it holds nothing but zeros: it counts the positions written with zeros
// since the last one that was not. A zero may be negative (-0 can be recorded or fed back);
// that never reaches anyone, since a grain adds its reads onto an output cleared to +0 and
// +0 plus either zero is +0.
//
// Threads: the audio thread alone (prepare, record, feedback, clear); grain renderers on the
// render pool read it through a view while the audio thread waits for them, so nobody writes it
// meanwhile. Only prepare allocates.
class DelayMemory
{
public:
    static constexpr float memorySeconds = 10.0f;
    static constexpr int guardSamples = 2048;
    // How long the join after a hold lasts.
    static constexpr double spliceSeconds = 0.01;

    // Sizes the memory for the format (contents not kept) and silences it; the base position is
    // kept, and the next advance brings it back into a smaller memory.
    void prepare (int numChannels, int sampleRateInt);
    void clear() noexcept;

    // A block of numSamples is about to be recorded: everything moves numSamples into the past.
    void advance (int numSamples) noexcept;
    // Writes the block so that its last sample is the newest, at relative position R - 1.
    void record (const juce::dsp::AudioBlock<float>& input) noexcept;
    // Adds the block onto the positions the last record wrote, sample i times amount.at (i).
    void addFeedback (const juce::dsp::AudioBlock<float>& output, const BlockRamp& amount) noexcept;

    // Recording goes on from the newest sample after the memory was held (not advanced, nothing
    // recorded) for a while. Where the held audio and the new input meet, the recording would
    // jump from one to the other, and every grain reading across would click; so the first
    // positions recorded fade the input in over the held audio turned about its newest sample,
    // which joins it without a step or a bend. Call it before the next advance.
    void resumeAfterHold() noexcept;

    // True while every sample holds a zero: every grain then reads exact zeros.
    bool isSilent() const noexcept { return silentPositions >= buffer.getNumSamples(); }

    DelayMemoryView view() const noexcept;
    int getRecordLength() const noexcept { return recordLength; }
    int getBasePosition() const noexcept { return basePosition; }
    // Every sample the memory has moved on by, since it was made: grains measure how far it has
    // moved under them by it.
    std::int64_t getClock() const noexcept { return clock; }
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }

private:
    // Calls write (memory samples, block samples, count) for the stretches of memory the last
    // record gave the block, over the channels both have.
    template <typename Write>
    // Calls write (stored, samples, count, first) for each channel's runs of the block, first
    // being the run's first sample within the block.
    void forEachRecordedPosition (const juce::dsp::AudioBlock<float>& block, Write write) noexcept;
    // The channels of block that land in the memory.
    juce::dsp::AudioBlock<float>
    recordedChannelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept;
    // The join after a hold, over the first positions of a block just recorded.
    void spliceRecorded (int numSamples, int numChannels) noexcept;
    // How far the input has faded in at the join's position m, and where that position is.
    float spliceFadeAt (int m) const noexcept;
    int splicedIndexOf (int m) const noexcept;
    int wrapped (std::int64_t index) const noexcept;

    juce::AudioBuffer<float> buffer;
    int recordLength = 0;
    int basePosition = 0;
    std::int64_t clock = 0;
    // The newest positions written with zeros only, counted back from R - 1; the whole memory
    // once it reaches its length. Counted per block: a block with any sound counts none.
    int silentPositions = 0;

    // The join after a hold: its length, how much of it is recorded, where the newest held
    // sample is in the buffer, and which of its positions the last record wrote (from the
    // record's first position on), which its feedback writes again.
    int spliceLength = 0;
    int splicedSamples = 0;
    int heldNewest = 0;
    int lastSpliceStart = 0;
    int lastSpliceCount = 0;
};
