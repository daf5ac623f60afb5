#pragma once

#include "ql/audio/ProcessContext.h"
#include "ql/audio/Serializable.h"

namespace ql
{
class AudioProcessorStateHolder;

// The DSP interface a plug-in implements. Construction registers the object with the state
// holder as a serialisable object; destruction removes it again.
class Processor : public Serializable
{
public:
    Processor (AudioProcessorStateHolder& holder, juce::String identifier, juce::String displayName);
    ~Processor() override;

    // Allocates and resets everything for the given format. Called with the prepare lock held,
    // never concurrently with process.
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    // Renders one block in place into context.mainBlock on the audio thread.
    virtual void process (const ProcessContext& context) = 0;

    AudioProcessorStateHolder* const stateHolder;
    const juce::String name;
};
} // namespace ql
