#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Audio the renderer pulls block by block, so that a long input never has to sit in memory
// as a whole: a file, the demo phrase, or either converted to another sample rate.
class RenderSource
{
public:
    virtual ~RenderSource() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0;
    // The exact number of frames the source delivers before it ends.
    virtual juce::int64 getLengthInFrames() const = 0;

    // Writes up to numFrames frames into the start of every channel of destination, which
    // holds at least that many; returns how many it wrote, fewer only at the end.
    // Throws ToolError when the audio cannot be read.
    virtual int read (juce::AudioBuffer<float>& destination, int numFrames) = 0;
};
