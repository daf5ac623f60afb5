#pragma once

#include "ql/audio/StateIds.h"
#include "ql/cache/ValueFile.h"
#include "ql/core/ProductIdentity.h"
#include "ql/update/UpdateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace ql
{
class Serializable;

// Owns everything a plug-in persists or shares between processor and editor: the parameter
// tree, the "Properties" and "Attributes" trees, the per-user settings and the update
// checker. Builds the "State" tree a host saves with a project and restores from one.
// All of it lives on the message thread; the audio thread only reads the parameters'
// atomic raw values.
class AudioProcessorStateHolder
{
public:
    AudioProcessorStateHolder (juce::AudioProcessor& processor, const ProductIdentity& identity,
                               juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~AudioProcessorStateHolder();

    AudioProcessorStateHolder (const AudioProcessorStateHolder&) = delete;
    AudioProcessorStateHolder& operator= (const AudioProcessorStateHolder&) = delete;

    // A new "State" tree; the holder's own trees only receive the current parameter values.
    juce::ValueTree getState();

    // Restores parameters, properties and serialised objects from a "State" tree.
    void setState (juce::ValueTree state);

    // Makes "attributes" carry exactly the properties of the state's "Attributes" child.
    void restoreAttributes (const juce::ValueTree& state);

    // Objects that write themselves into the saved state, under a child named by their id.
    void registerSerializable (Serializable& object);
    void unregisterSerializable (Serializable& object);

    const ProductIdentity& getIdentity() const noexcept { return identity; }
    // The parameter tree: every parameter, its atomic raw value and the tree it is saved as.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getValueTreeState() const noexcept { return parameters; }
    // Handles onto the holder's own trees: changes made through them are the holder's.
    juce::ValueTree getProperties() const { return properties; }
    juce::ValueTree getAttributes() const { return attributes; }
    // The per-user settings, one store shared by every instance of the process.
    cache::ValueFile& getSettings() noexcept { return *settings; }
    UpdateManager& getUpdateManager() const noexcept { return *updateManager; }

    // Serialises whole-tree saves and replacements: some hosts save state from a thread of
    // their own while the message thread restores or loads a preset.
    juce::CriticalSection& getTreeLock() noexcept { return treeLock; }

    // Appends a "PARAM" element holding the parameter's current value for every parameter the
    // tree lacks.
    static void addMissingParameterElements (juce::ValueTree& tree,
                                             const juce::AudioProcessorValueTreeState& parameterTree);

    // Parameters added after states were first saved. A restored state that lacks one was
    // written before it existed and gives it its default, which is what that state meant; any
    // other parameter a state lacks keeps its value.
    void setParametersAddedLater (const juce::StringArray& parameterIds)
    {
        parametersAddedLater = parameterIds;
    }

private:
    void restoreParameters (const juce::ValueTree& stored);

    const ProductIdentity identity;
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree properties { StateIds::properties };
    juce::ValueTree attributes { StateIds::attributes };
    std::shared_ptr<cache::ValueFile> settings;
    std::map<juce::String, Serializable*> serializables;
    juce::StringArray parametersAddedLater;
    std::shared_ptr<UpdateManager> updateManager;
    juce::CriticalSection treeLock;
};
} // namespace ql
