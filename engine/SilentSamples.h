#pragma once

#include <juce_dsp/juce_dsp.h>

#include <bit>
#include <cstdint>

// Whether audio holds nothing but zeros (of either sign). Anything else, a NaN included,
// counts as sound, so a stage that skips work on silence never skips work it owed.
namespace SilentSamples
{
// A float is a zero of either sign exactly when its bits below the sign bit are all clear; an
// OR over those bits needs no branch per sample, so the compiler turns each chunk into a few
// vector instructions. Chunks keep the early exit on sound cheap.
inline bool holdsOnlyZeros (const float* samples, size_t numSamples) noexcept
{
    constexpr size_t chunkLength = 64;
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;

    const auto orOfBits = [samples] (size_t from, size_t to) noexcept
    {
        std::uint32_t bits = 0;
        for (auto i = from; i < to; ++i)
            bits |= std::bit_cast<std::uint32_t> (samples[i]);
        return bits;
    };

    size_t start = 0;
    for (; start + chunkLength <= numSamples; start += chunkLength)
        if ((orOfBits (start, start + chunkLength) & magnitudeBits) != 0)
            return false;
    return (orOfBits (start, numSamples) & magnitudeBits) == 0;
}

inline bool holdsOnlyZeros (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        if (!holdsOnlyZeros (block.getChannelPointer (channel), block.getNumSamples()))
            return false;
    return true;
}
} // namespace SilentSamples
