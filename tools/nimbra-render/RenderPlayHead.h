#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A transport that plays from the start at a fixed tempo in 4/4, advanced block by block.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRate, double bpm);

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int numSamples) { samplePosition += numSamples; }

private:
    const double sampleRate;
    const double bpm;
    juce::int64 samplePosition = 0;
};
