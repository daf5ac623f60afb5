#pragma once

#include <juce_dsp/juce_dsp.h>

// Whether audio holds nothing but zeros (of either sign). Anything else, a NaN included,
// counts as sound, so a stage that skips work on silence never skips work it owed.
namespace SilentSamples
{
inline bool holdsOnlyZeros (const float* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        if (!(samples[i] == 0.0f))
            return false;
    return true;
}

inline bool holdsOnlyZeros (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        if (!holdsOnlyZeros (block.getChannelPointer (channel), block.getNumSamples()))
            return false;
    return true;
}
} // namespace SilentSamples
