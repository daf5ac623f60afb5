#include "PresetState.h"

#include "ql/audio/StateBlob.h"
#include "ql/xml/XmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::Identifier parametersTag { "Parameters" };
const juce::Identifier stateTag { "State" };
} // namespace

// A preset holds the parameter tree; the plug-in's saved state wraps it in a "State" element,
// and JUCE's VST3 host wraps the component's state in its own XML.
juce::MemoryBlock PresetState::hostStateFor (const juce::File& presetFile)
{
    if (!presetFile.existsAsFile() || presetFile.getSize() > maxPresetBytes)
        throw ToolError { ToolError::badInput, "no preset file at " + presetFile.getFullPathName() };

    auto parameters = ql::xml::XmlReader::parseFile (presetFile, { .maxBytes = maxPresetBytes });
    if (parameters == nullptr || !parameters->hasTagName (parametersTag.toString()))
        throw ToolError { ToolError::badInput, presetFile.getFullPathName() + " is not a Nimbra preset" };

    juce::XmlElement state (stateTag);
    state.addChildElement (parameters.release());
    juce::MemoryBlock componentState;
    ql::StateBlob::write (state, componentState);

    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}
