#pragma once

#include <algorithm>
#include <array>

// What one grain plays in one stretch of output: where its samples land, where it reads, and
// the values its sample loop needs. A plain value, so the audio thread can hand the same
// description to several threads that render disjoint sample ranges of the output.
//
// Every value a sample reads is a function of the grain's own sample count j alone, never of
// where a host block or a range begins: the read position is startPosition + j * rate, the
// fade-in's window is taken at j and the fade-out's at length - j. A grain therefore sounds the
// same bit for bit however its life is cut into stretches.
struct GrainBlock
{
    // The read position of the grain's first sample and its increment per output sample, in the
    // grain's own coordinates of the delay memory: relative position p lives at memory index
    // (memoryBase + trunc(p)) mod S.
    double startPosition = 0.0;
    double rate = 1.0;
    int memoryBase = 0;
    // The grain's sample count at this stretch's first sample, and its whole length.
    int firstSample = 0;
    double length = 0.0;
    double fadeLength = 0.0;
    // The window at 0 to floor(fadeLength) samples from either end (FadeTable): the fade-in's at
    // sample count j, the fade-out's at length - j.
    const double* fadeWindow = nullptr;
    // Where in the output the stretch's first sample lands, and how many samples it has.
    int outputOffset = 0;
    int numSamples = 0;
    // Channel 0 and channel 1 gains of a stereo output; every channel of any other layout uses
    // gains[0] (and gains[1] holds the same value).
    std::array<float, 2> gains {};

    // Within the stretch, the fade-in's window is exactly 1 from sample fadeInEnd on, the
    // fade-out's before sample fadeOutStart; the two ranges may overlap, or leave a gap where
    // both fades apply.
    int fadeInEnd = 0;
    int fadeOutStart = 0;

    float gainFor (int channel) const noexcept { return gains[channel == 0 ? 0 : 1]; }

    // Output samples [from, to) as sample indices of the stretch, clipped to it (from >= to when
    // the stretch has none of them).
    void clipToStretch (int& from, int& to) const noexcept
    {
        from = std::max (from - outputOffset, 0);
        to = std::min (to - outputOffset, numSamples);
    }

    // The grain's sample count at the stretch's sample i, as the windows read it.
    double sampleAt (int i) const noexcept { return static_cast<double> (firstSample + i); }
    double positionAt (int i) const noexcept { return startPosition + sampleAt (i) * rate; }

    // Fills in the fade boundaries from the others.
    void plan() noexcept;
};
