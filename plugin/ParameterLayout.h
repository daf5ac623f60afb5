#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbra
{
// The host parameters, in the order the host lists them, for the wrapper that loads the
// plug-in (the wrapper of the instance being created, by default).
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (
    juce::AudioProcessor::WrapperType wrapperType = juce::PluginHostType::getPluginLoadedAs());
} // namespace nimbra
