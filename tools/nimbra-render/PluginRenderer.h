#pragma once

#include "ParameterAutomation.h"
#include "RenderOptions.h"
#include "RenderSource.h"
#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Hosts one instance of a Nimbra VST3 bundle the way a DAW does, and renders audio through it
// offline, block by block from a source into a sink, so that no length of input is held in
// memory.
class PluginRenderer
{
public:
    struct ParameterValue
    {
        const ParameterTable::Entry* entry;
        float normalised;
    };

    struct Timing
    {
        int blockSize;
        double bpm;
    };

    // Receives each processed block: the source's channels, the block's length in samples.
    using BlockSink = std::function<void (const juce::AudioBuffer<float>&)>;

    explicit PluginRenderer (const juce::File& bundle);

    // Checks every --set against the parameter table; throws ToolError (exit code 2).
    static std::vector<ParameterValue> resolve (const std::vector<RenderOptions::Setting>& settings);

    // A header line, then one line per host parameter: index, the ID --set takes, name, range,
    // unit, default and current value.
    void listParameters (std::ostream& out) const;
    void restoreState (const juce::MemoryBlock& state);
    void applyValues (const std::vector<ParameterValue>& values);
    // The automated values at this time.
    void applyAutomation (const std::vector<ParameterAutomation>& automations, double seconds);
    juce::MemoryBlock saveState() const;

    // Renders the source, then tailFrames of silence, with the values set first and the
    // automation handed over at every block's start; returns the seconds it took.
    double render (RenderSource& source, juce::int64 tailFrames, Timing timing,
                   const std::vector<ParameterValue>& values,
                   const std::vector<ParameterAutomation>& automations, const BlockSink& sink);

private:
    juce::AudioProcessorParameter* hostedParameter (const ParameterTable::Entry& entry) const;
    void useChannelCount (int numChannels);

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
