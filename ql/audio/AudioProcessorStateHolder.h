#pragma once

#include "ql/cache/ValueFile.h"
#include "ql/update/UpdateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace ql
{
class Processor;
class Serializable;

// Names of the saved-state tree and of the shared property and attribute keys.
namespace StateIds
{
    inline const juce::Identifier state { "State" };
    inline const juce::Identifier parameters { "Parameters" };
    inline const juce::Identifier properties { "Properties" };
    inline const juce::Identifier serialized { "Serialized" };
    inline const juce::Identifier attributes { "Attributes" };
    inline const juce::Identifier param { "PARAM" };
    inline const juce::Identifier paramId { "id" };
    inline const juce::Identifier paramValue { "value" };
    inline const juce::Identifier dirty { "dirty" };
    inline const juce::Identifier colour { "colour" };
    inline const juce::Identifier scale { "scale" };
} // namespace StateIds

// Owns everything a plug-in persists or shares between processor and editor: the parameter
// tree, the "Properties" and "Attributes" trees, the per-user settings and the update
// checker. Builds the "State" tree a host saves with a project and restores from one.
// All of it lives on the message thread; the audio thread only reads the parameters'
// atomic raw values.
class AudioProcessorStateHolder
{
public:
    AudioProcessorStateHolder (juce::AudioProcessor& processor,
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

    void registerProcessor (Processor& processor);
    void unregisterProcessor (Processor& processor);

    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree properties { StateIds::properties };
    juce::ValueTree attributes { StateIds::attributes };
    cache::ValueFile settings { "data" };
    std::map<juce::String, Serializable*> serializables;
    std::map<juce::String, Processor*> processors;
    std::shared_ptr<UpdateManager> updateManager;

    // Serialises whole-tree saves and replacements: some hosts save state from a thread of
    // their own while the message thread restores or loads a preset.
    juce::CriticalSection treeLock;

private:
    void restoreParameters (const juce::ValueTree& stored);
    void addMissingParameterElements();
};
} // namespace ql
