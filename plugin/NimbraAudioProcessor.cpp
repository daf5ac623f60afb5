#include "plugin/NimbraAudioProcessor.h"

#include "plugin/ParameterLayout.h"

NimbraAudioProcessor::NimbraAudioProcessor()
    : ql::AudioProcessor (nimbra::createParameterLayout())
{
}

NimbraAudioProcessor::~NimbraAudioProcessor() = default;

juce::AudioProcessorEditor* NimbraAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void NimbraAudioProcessor::prepare (const juce::dsp::ProcessSpec&) {}

// Audio passes through unchanged until the grain engine takes over this block.
void NimbraAudioProcessor::process (const ql::ProcessContext&) {}
