#pragma once

#include "RenderOptions.h"
#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Hosts one instance of a Nimbra VST3 bundle the way a DAW does, and renders audio through it
// offline.
class PluginRenderer
{
public:
    struct ParameterValue
    {
        const ParameterTable::Entry* entry;
        float normalised;
    };

    struct Result
    {
        juce::AudioBuffer<float> audio;
        double secondsTaken = 0.0;
    };

    explicit PluginRenderer (const juce::File& bundle);

    // Checks every --set against the parameter table; throws ToolError (exit code 2).
    static std::vector<ParameterValue> resolve (const std::vector<RenderOptions::Setting>& settings);

    void listParameters (std::ostream& out) const;
    void restoreState (const juce::MemoryBlock& state);
    juce::MemoryBlock saveState() const;

    Result render (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize, double bpm,
                   const std::vector<ParameterValue>& values);

private:
    juce::AudioProcessorParameter* hostedParameter (const ParameterTable::Entry& entry) const;
    void useChannelCount (int numChannels);
    static float plainValue (const ParameterTable::Entry& entry, float normalised);

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
