#pragma once

#include <juce_core/juce_core.h>

namespace nimbra
{
// The numeric parameter ID a VST3 host sees for a parameter ID: the framework's hash of the
// string with the top bit cleared. Saved projects refer to parameters by this number.
inline juce::uint32 hostParameterId (const juce::String& parameterId)
{
    constexpr juce::uint32 topBitCleared = 0x7fffffff;
    return static_cast<juce::uint32> (parameterId.hashCode()) & topBitCleared;
}
} // namespace nimbra
