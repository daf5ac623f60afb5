#pragma once

#include "RenderSource.h"

// Audio already in memory (the demo phrase, or a test's fixture) served as a source.
class BufferSource : public RenderSource
{
public:
    BufferSource (juce::AudioBuffer<float> audio, double sampleRate);

    int getNumChannels() const override { return buffer.getNumChannels(); }
    double getSampleRate() const override { return rate; }
    juce::int64 getLengthInFrames() const override { return buffer.getNumSamples(); }
    int read (juce::AudioBuffer<float>& destination, int numFrames) override;

private:
    const juce::AudioBuffer<float> buffer;
    const double rate;
    int position = 0;
};
