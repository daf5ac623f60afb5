#include "PresetState.h"

#include "SavedStateReader.h"

#include "ql/audio/StateBlob.h"
#include "ql/audio/StateIds.h"
#include "ql/presets/PresetFile.h"
#include "ql/xml/BoundedFile.h"
#include "ql/xml/ExactName.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
namespace ids = ql::StateIds;
[[noreturn]] void refuse (const juce::File& file, const juce::String& problem)
{
    throw ToolError { ToolError::badInput, file.getFullPathName() + " " + problem };
}
} // namespace

// Read within its bound: a folder, a pipe or a device at the path, or a file that grows while it
// is read, is no state file.
juce::MemoryBlock PresetState::loadStateFile (const juce::File& file)
{
    if (!file.exists())
        throw ToolError { ToolError::badInput, "no state file at " + file.getFullPathName() };
    auto data = ql::xml::BoundedFile::read (file, static_cast<std::size_t> (maxFileBytes));
    if (!data.has_value() || data->isEmpty())
        refuse (file, "is not a state file this tool can read");
    return std::move (*data);
}

// The plug-in's saved state wraps the parameter tree in a "State" element; JUCE's VST3 host
// wraps the component's state in its own XML.
juce::MemoryBlock PresetState::hostStateAround (const juce::XmlElement& state)
{
    juce::MemoryBlock componentState;
    ql::StateBlob::write (state, componentState);

    juce::XmlElement hostState (SavedStateReader::hostStateTag);
    hostState.createNewChildElement (SavedStateReader::componentTag)
        ->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}

std::unique_ptr<juce::XmlElement> PresetState::presetParameters (const juce::File& presetFile)
{
    if (!presetFile.existsAsFile())
        throw ToolError { ToolError::badInput, "no preset file at " + presetFile.getFullPathName() };
    auto parameters = ql::PresetFile::parse (presetFile);
    if (parameters == nullptr || !ql::xml::ExactName::matches (*parameters, ids::parameters.toString()))
        refuse (presetFile, "is not a Nimbra preset");
    if (const auto problem = SavedStateReader::problemWithValues (*parameters); problem.isNotEmpty())
        refuse (presetFile, problem);
    return parameters;
}

juce::MemoryBlock PresetState::withPreset (const juce::MemoryBlock& currentHostState,
                                           const juce::XmlElement& presetParameters,
                                           const juce::StringArray& kept)
{
    auto reading = SavedStateReader::read (currentHostState.getData(), currentHostState.getSize());
    auto* parameters = reading.state != nullptr ? reading.state->getChildByName (ids::parameters) : nullptr;
    if (parameters == nullptr)
        throw ToolError { ToolError::failure,
                          "the plug-in saved a state this tool cannot read: " + reading.problem };

    // The preset came from outside: its names are matched exactly. The state is the plug-in's own.
    for (const auto* param : ql::xml::ExactName::children (presetParameters, ids::param.toString()))
    {
        const auto id = param->getStringAttribute (ids::paramId.toString());
        if (kept.contains (id))
            continue;
        if (auto* current = parameters->getChildByAttribute (ids::paramId.toString(), id))
            parameters->replaceChildElement (current, new juce::XmlElement (*param));
        else
            parameters->addChildElement (new juce::XmlElement (*param));
    }
    return hostStateAround (*reading.state);
}

juce::MemoryBlock PresetState::hostStateFromSaved (const juce::File& stateFile)
{
    const auto data = loadStateFile (stateFile);
    const auto reading = SavedStateReader::read (data.getData(), data.getSize());
    if (reading.state == nullptr)
        refuse (stateFile, reading.problem);
    // A host's saved state goes to the plug-in as the host saved it.
    return reading.wrappedByHost ? data : hostStateAround (*reading.state);
}
