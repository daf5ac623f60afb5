#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace nimbra::test
{
// True when both buffers hold the same channels of the same samples, bit for bit.
inline bool identicalSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         static_cast<size_t> (a.getNumSamples()) * sizeof (float)) != 0)
            return false;
    return true;
}
} // namespace nimbra::test
