#include "ql/audio/AudioProcessorStateHolder.h"

#include "ql/audio/Processor.h"

namespace ql
{
AudioProcessorStateHolder::AudioProcessorStateHolder (
    juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : parameters (processor, nullptr, StateIds::parameters, std::move (layout))
    , updateManager (UpdateManager::getUpdateManager())
{
    settings.loadFromDisk();
}

AudioProcessorStateHolder::~AudioProcessorStateHolder()
{
    settings.saveToDisk();
    updateManager.reset();
    processors.clear();
    serializables.clear();
}

juce::ValueTree AudioProcessorStateHolder::getState()
{
    const juce::ScopedLock lock (treeLock);
    juce::ValueTree state { StateIds::state };
    state.appendChild (parameters.copyState(), nullptr);
    state.appendChild (properties.createCopy(), nullptr);

    juce::ValueTree serialized { StateIds::serialized };
    for (const auto& [id, object] : serializables)
    {
        juce::ValueTree child { id };
        object->serialize (child);
        serialized.appendChild (child, nullptr);
    }
    state.appendChild (serialized, nullptr);
    state.appendChild (attributes.createCopy(), nullptr);
    return state;
}

void AudioProcessorStateHolder::setState (juce::ValueTree state)
{
    const juce::ScopedLock lock (treeLock);
    restoreParameters (state.getChildWithName (StateIds::parameters));
    properties.copyPropertiesAndChildrenFrom (state.getChildWithName (StateIds::properties), nullptr);

    auto serialized = state.getOrCreateChildWithName (StateIds::serialized, nullptr);
    for (const auto& [id, object] : serializables)
    {
        auto child = serialized.getOrCreateChildWithName (id, nullptr);
        object->deserialize (child);
    }

    properties.setProperty (StateIds::dirty, false, nullptr);
}

void AudioProcessorStateHolder::restoreAttributes (const juce::ValueTree& state)
{
    attributes.copyPropertiesFrom (state.getChildWithName (StateIds::attributes), nullptr);
}

void AudioProcessorStateHolder::restoreParameters (const juce::ValueTree& stored)
{
    // The parameter tree keeps its identity: each appended PARAM copy reaches its parameter
    // through the value-tree state's child-added listener.
    parameters.state.copyPropertiesAndChildrenFrom (stored, nullptr);
    addMissingParameterElements();
}

// A stored tree that lacks some parameters would otherwise leave them out of every later
// save; they keep their current value and get their element back.
void AudioProcessorStateHolder::addMissingParameterElements()
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto& paramId = ranged->getParameterID();
        if (parameters.state.getChildWithProperty (StateIds::paramId, paramId).isValid())
            continue;

        juce::ValueTree element { StateIds::param };
        element.setProperty (StateIds::paramId, paramId, nullptr);
        element.setProperty (StateIds::paramValue, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        parameters.state.appendChild (element, nullptr);
    }
}

void AudioProcessorStateHolder::registerProcessor (Processor& processor)
{
    serializables[processor.id] = &processor;
    processors[processor.id] = &processor;
}

void AudioProcessorStateHolder::unregisterProcessor (Processor& processor)
{
    // An object replaced under the same id must not take its successor's entries with it.
    if (const auto it = serializables.find (processor.id);
        it != serializables.end() && it->second == &processor)
        serializables.erase (it);
    if (const auto it = processors.find (processor.id); it != processors.end() && it->second == &processor)
        processors.erase (it);
}
} // namespace ql
