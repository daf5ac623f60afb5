#pragma once

#include "PluginRenderer.h"
#include "RenderOptions.h"
#include "RenderSource.h"

// A render as the command line describes it: a fresh plug-in instance given the saved state,
// the preset and the parameter values, fed one source at the asked sample rate, written into
// one output file. A batch runs one job per input with the same settings.
class RenderJob
{
public:
    struct Summary
    {
        double seconds;
        float peakDb;
        float rmsDb;
        double speed; // a multiple of real time

        // "peak ... dBFS | RMS ... dBFS | ...x real time"
        juce::String describeLevels() const;
    };

    // Reads and checks what every render shares (values, state, preset) before anything is
    // rendered. Throws ToolError (exit code 2).
    RenderJob (const RenderOptions& options, juce::File plugin);

    // Prints the plug-in's parameters with the state, preset and values applied, and the
    // automation's values at the start.
    void listParameters (std::ostream& out) const;

    // Throws ToolError; the output keeps what it held unless the whole render succeeded.
    Summary run (RenderSource& input, const juce::File& output) const;

private:
    void restoreStates (PluginRenderer& renderer) const;
    static void saveState (const PluginRenderer& renderer, const juce::File& file);

    const RenderOptions& options;
    const juce::File plugin;
    const std::vector<PluginRenderer::ParameterValue> values;
    const std::vector<ParameterAutomation> automations;
    const std::optional<juce::MemoryBlock> savedState;
    const std::unique_ptr<juce::XmlElement> presetParameters;
};
