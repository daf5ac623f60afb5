#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbra
{
// The twenty host parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace nimbra
