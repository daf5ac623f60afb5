#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace ql
{
// What a processor receives for one block; built on the audio thread's stack, never allocated.
struct ProcessContext
{
    int numChannels = 0;
    int numSamples = 0;
    juce::AudioPlayHead::PositionInfo position;
    juce::dsp::AudioBlock<float> mainBlock;
    juce::dsp::AudioBlock<float> sidechainBlock;
};
} // namespace ql
