#pragma once

#include "ql/audio/AudioProcessor.h"

// The Nimbra plug-in: the processor the factory creates for every instance.
class NimbraAudioProcessor : public ql::AudioProcessor
{
public:
    NimbraAudioProcessor();
    ~NimbraAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const ql::ProcessContext& context) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraAudioProcessor)
};
