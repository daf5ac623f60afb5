/*
 * Serves an in-memory buffer to the renderer through consecutive reads, advancing a frame position
 * until the buffer is used up.
 */
#include "BufferSource.h"

BufferSource::BufferSource (juce::AudioBuffer<float> audio, double sampleRate)
    : buffer (std::move (audio))
    , rate (sampleRate)
{
}

int BufferSource::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    // The count is clamped to the frames left, so once the end is reached each read returns 0.
    const auto count = juce::jmin (numFrames, buffer.getNumSamples() - position);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        destination.copyFrom (channel, 0, buffer, channel, position, count);
    position += count;
    return count;
}
