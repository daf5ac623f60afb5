/*
 * Builds and restores the "State" tree a host saves, with these children in order: the parameter
 * tree, "Properties", one child per registered serialisable object under "Serialized", and
 * "Attributes". getState and setState both hold the tree lock, so a whole-tree save never
 * interleaves with a replacement. setState restores parameters, then properties, then each
 * registered object, and clears the dirty mark. The caller restores attributes separately through
 * restoreAttributes. Serialisable objects sit in a map of raw pointers keyed by id.
 */
#include "ql/audio/AudioProcessorStateHolder.h"

#include "ql/audio/Serializable.h"

namespace ql
{
namespace
{
    const juce::String settingsStoreName { "data" };
} // namespace

// settings and updateManager are built from the member copy of the identity, which is declared,
// and so initialised, before them.
AudioProcessorStateHolder::AudioProcessorStateHolder (
    juce::AudioProcessor& processor, const ProductIdentity& productIdentity,
    juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : identity (productIdentity)
    , parameters (processor, nullptr, StateIds::parameters, std::move (layout))
    , settings (cache::ValueFile::shared (identity, settingsStoreName))
    , updateManager (UpdateManager::getUpdateManager (identity))
{
}

// The settings were written as they changed.
AudioProcessorStateHolder::~AudioProcessorStateHolder()
{
    // The update checker and the serialisable pointers are released explicitly, before the
    // remaining members are destroyed.
    updateManager.reset();
    serializables.clear();
}

juce::ValueTree AudioProcessorStateHolder::getState()
{
    const juce::ScopedLock lock (treeLock);
    juce::ValueTree state { StateIds::state };
    state.appendChild (parameters.copyState(), nullptr);
    state.appendChild (properties.createCopy(), nullptr);

    juce::ValueTree serialized { StateIds::serialized };
    // The map is ordered by id, so the children come out in sorted id order, each written into a
    // fresh child named by that id.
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

    // getOrCreate means that a state without "Serialized" still has deserialize called on every
    // registered object, each with an empty child.
    auto serialized = state.getOrCreateChildWithName (StateIds::serialized, nullptr);
    for (const auto& [id, object] : serializables)
    {
        auto child = serialized.getOrCreateChildWithName (id, nullptr);
        object->deserialize (child);
    }

    // A state that has just been restored counts as unmodified.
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
    // Each later-added parameter the stored tree lacks gets an element holding its default in
    // plain units. For a linear 0 to 10 range with a normalised default of 0.5, the element stores
    // 5.
    for (const auto& paramId : parametersAddedLater)
    {
        auto* parameter = parameters.getParameter (paramId);
        if (parameter == nullptr ||
            parameters.state.getChildWithProperty (StateIds::paramId, paramId).isValid())
            continue;

        juce::ValueTree element { StateIds::param };
        element.setProperty (StateIds::paramId, paramId, nullptr);
        element.setProperty (StateIds::paramValue, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                             nullptr);
        parameters.state.appendChild (element, nullptr);
    }
    // This runs after the later-added pass, so those parameters are already present and the
    // remaining gaps keep their current values.
    addMissingParameterElements (parameters.state, parameters);
}

// A stored tree that lacks some parameters would otherwise leave them out of every later
// save (or, replacing the whole tree, set them to their defaults); they keep their current
// value and get their element back.
void AudioProcessorStateHolder::addMissingParameterElements (
    juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterTree)
{
    for (auto* parameter : parameterTree.processor.getParameters())
    {
        // Only ranged parameters carry an id, so any others are skipped.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto& paramId = ranged->getParameterID();
        if (tree.getChildWithProperty (StateIds::paramId, paramId).isValid())
            continue;

        juce::ValueTree element { StateIds::param };
        element.setProperty (StateIds::paramId, paramId, nullptr);
        // getValue is normalised, but the element stores the plain value, as PARAM elements do.
        element.setProperty (StateIds::paramValue, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        tree.appendChild (element, nullptr);
    }
}

void AudioProcessorStateHolder::registerSerializable (Serializable& object)
{
    // A later object with the same id replaces the earlier one's entry.
    serializables[object.id] = &object;
}

void AudioProcessorStateHolder::unregisterSerializable (Serializable& object)
{
    // An object replaced under the same id must not take its successor's entry with it.
    if (const auto it = serializables.find (object.id); it != serializables.end() && it->second == &object)
        serializables.erase (it);
}
} // namespace ql
