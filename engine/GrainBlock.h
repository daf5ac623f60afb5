#pragma once

#include <array>

// What one grain plays in one output block: the values its sample loop reads, fixed at the
// block start, plus what the fast renderer proved about them beforehand. A plain value, so the
// audio thread can hand the same description to several threads that render disjoint sample
// ranges of the block.
struct GrainBlock
{
    // Read position of the block's first sample and its increment per output sample.
    double position = 0.0;
    double rate = 1.0;
    double startPosition = 0.0;
    // Output samples the grain had left at the block start (the fade-out counts down to it).
    double remaining = 0.0;
    double fadeLength = 0.0;
    // Samples of this block the grain plays: min(block length, remaining).
    int numSamples = 0;
    // Channel 0 and channel 1 gains of a stereo output; every channel of any other layout uses
    // gains[0] (and gains[1] holds the same value).
    std::array<float, 2> gains {};

    // The running sum p += rate, started at position, equals position + i * step exactly for
    // every sample i of the block when linearPositions is set (see plan()).
    bool linearPositions = false;
    double step = 0.0;
    // The fade-in's window is exactly 1 from sample fadeInEnd on, the fade-out's before sample
    // fadeOutStart; the two ranges may overlap, or leave a gap where both fades apply.
    int fadeInEnd = 0;
    int fadeOutStart = 0;

    float gainFor (int channel) const noexcept { return gains[channel == 0 ? 0 : 1]; }

    // Fills in the proven fields from the others.
    void plan() noexcept;
};
