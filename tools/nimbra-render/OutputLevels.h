#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The peak and RMS level of everything rendered, gathered block by block for the summary.
class OutputLevels
{
public:
    void add (const juce::AudioBuffer<float>& audio);

    float peakDb() const;
    // Over all channels together.
    float rmsDb() const;

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 numSamples = 0;
};
