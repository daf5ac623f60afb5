#pragma once

#include <juce_core/juce_core.h>

// One block's delay time in the two forms the audio path reads, both from one rule: seconds in
// double precision for the grains' delay window (which caps it at four seconds), and samples
// at the exact host rate for the echo's tap and the sync phase. A host tempo enters here only.
struct DelayTime
{
    double seconds = 0.0;
    float samples = 0.0f;

    // The free delay, "Delay" in seconds.
    static DelayTime free (float delaySeconds, double sampleRate) noexcept;
    // The tempo-synced delay: a length in quarter-note beats at a positive, finite tempo.
    static DelayTime synced (float beats, float bpm, double sampleRate) noexcept;

    // Where the host is within the current delay period, from the low 32 bits of its position
    // in samples, in single precision as reversed grains have always followed it.
    int phaseAt (juce::int64 hostSample) const noexcept;
};
