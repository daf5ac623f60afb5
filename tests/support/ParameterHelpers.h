#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbra::test
{
// Sets a parameter to a value in its own units, as a host or the editor would.
inline void setParameter (juce::AudioProcessorValueTreeState& parameters, const char* id, float value)
{
    auto* parameter = parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace nimbra::test
