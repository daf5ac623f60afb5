/*
 * Accumulates, across blocks, the largest absolute sample and the sum of squares over every
 * channel. Both are converted to decibels on request, with silence reported as -200 dB.
 */
#include "OutputLevels.h"

namespace
{
constexpr float silenceDb = -200.0f;
} // namespace

void OutputLevels::add (const juce::AudioBuffer<float>& audio)
{
    const auto length = audio.getNumSamples();
    // getMagnitude covers every channel over the block's length.
    peak = juce::jmax (peak, audio.getMagnitude (0, length));
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        for (int i = 0; i < length; ++i)
            sumOfSquares += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    }
    numSamples += static_cast<juce::int64> (length) * audio.getNumChannels();
}

float OutputLevels::peakDb() const
{
    return juce::Decibels::gainToDecibels (peak, silenceDb);
}

float OutputLevels::rmsDb() const
{
    // With nothing added, the mean square is 0, and rmsDb returns the silence floor.
    const auto meanSquare = numSamples > 0 ? sumOfSquares / static_cast<double> (numSamples) : 0.0;
    return juce::Decibels::gainToDecibels (static_cast<float> (std::sqrt (meanSquare)), silenceDb);
}
