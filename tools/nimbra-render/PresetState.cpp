#include "PresetState.h"

#include "StrictNumber.h"

#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/audio/StateBlob.h"
#include "ql/presets/PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
namespace ids = ql::StateIds;
// What JUCE's VST3 host wraps the component's state in.
const juce::String hostStateTag { "VST3PluginState" };
const juce::String componentTag { "IComponent" };

// The magic, then the text's byte count.
constexpr size_t magicBytes = sizeof (ql::StateBlob::magic) - 1;
constexpr size_t blobHeaderBytes = magicBytes + sizeof (juce::uint32);

[[noreturn]] void refuse (const juce::File& file, const juce::String& problem)
{
    throw ToolError { ToolError::badInput, file.getFullPathName() + " " + problem };
}
} // namespace

juce::MemoryBlock PresetState::loadStateFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile())
        throw ToolError { ToolError::badInput, "no state file at " + file.getFullPathName() };
    if (file.getSize() > maxFileBytes || !file.loadFileAsData (data) || data.isEmpty())
        refuse (file, "is not a state file this tool can read");
    return data;
}

// Every XML document of a saved state passes through here (presets are read by the preset
// library).
std::unique_ptr<juce::XmlElement> PresetState::parse (const juce::String& text)
{
    return juce::parseXML (text);
}

// The plug-in's binary form of an XML document, read as the plug-in reads it: a byte count
// larger than the data is cut to the data.
std::unique_ptr<juce::XmlElement> PresetState::parseBlob (const juce::MemoryBlock& blob)
{
    if (blob.getSize() <= blobHeaderBytes ||
        std::memcmp (blob.getData(), ql::StateBlob::magic, magicBytes) != 0)
        return nullptr;
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + magicBytes));
    if (count <= 0)
        return nullptr;
    const auto available = blob.getSize() - blobHeaderBytes;
    return parse (juce::String::fromUTF8 (
        bytes + blobHeaderBytes, static_cast<int> (juce::jmin (static_cast<size_t> (count), available))));
}

// A value the plug-in would take as a number must be one; a parameter without a value
// takes its default, as the plug-in restores it.
void PresetState::checkParameters (const juce::XmlElement& parameters, const juce::File& file)
{
    for (const auto* param : parameters.getChildWithTagNameIterator (ids::param.toString()))
        if (param->hasAttribute (ids::paramValue.toString()) &&
            !strictNumber (param->getStringAttribute (ids::paramValue.toString())).has_value())
            refuse (file, "gives " + param->getStringAttribute (ids::paramId.toString()).quoted() +
                              " the value " +
                              param->getStringAttribute (ids::paramValue.toString()).quoted() +
                              ", which is not a finite number");
}

// The plug-in's saved state wraps the parameter tree in a "State" element; JUCE's VST3 host
// wraps the component's state in its own XML.
juce::MemoryBlock PresetState::hostStateAround (const juce::XmlElement& state)
{
    juce::MemoryBlock componentState;
    ql::StateBlob::write (state, componentState);

    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}

juce::MemoryBlock PresetState::hostStateFor (const juce::File& presetFile)
{
    if (!presetFile.existsAsFile())
        throw ToolError { ToolError::badInput, "no preset file at " + presetFile.getFullPathName() };
    auto parameters = ql::PresetFile::parse (presetFile);
    if (parameters == nullptr || !parameters->hasTagName (ids::parameters.toString()))
        refuse (presetFile, "is not a Nimbra preset");
    checkParameters (*parameters, presetFile);

    juce::XmlElement state (ids::state);
    state.addChildElement (parameters.release());
    return hostStateAround (state);
}

juce::MemoryBlock PresetState::hostStateFromSaved (const juce::File& stateFile)
{
    const auto data = loadStateFile (stateFile);
    const auto outer = parseBlob (data);
    if (outer == nullptr)
    {
        if (const auto text = parse (data.toString());
            text != nullptr && text->hasTagName (ids::parameters.toString()))
            refuse (stateFile, "is a preset, not a saved state; load it with --preset");
        refuse (stateFile, "is not a saved Nimbra state");
    }

    // The plug-in's own blob, as a host other than this tool may have stored it.
    if (outer->hasTagName (ids::state.toString()))
    {
        if (const auto* parameters = outer->getChildByName (ids::parameters))
        {
            checkParameters (*parameters, stateFile);
            return hostStateAround (*outer);
        }
        refuse (stateFile, "is a Nimbra state without parameters; there is nothing in it to restore");
    }

    juce::MemoryBlock component;
    const auto* componentElement =
        outer->hasTagName (hostStateTag) ? outer->getChildByName (componentTag) : nullptr;
    if (componentElement == nullptr || !component.fromBase64Encoding (componentElement->getAllSubText()))
        refuse (stateFile, "is not a saved Nimbra state");

    const auto state = parseBlob (component);
    const auto* parameters = state != nullptr && state->hasTagName (ids::state.toString())
                                 ? state->getChildByName (ids::parameters)
                                 : nullptr;
    if (parameters == nullptr)
        refuse (stateFile,
                "holds the state of another plug-in, or a damaged one; a Nimbra instance cannot restore it");
    checkParameters (*parameters, stateFile);
    return data;
}
