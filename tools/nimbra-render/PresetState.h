#pragma once

#include "ToolError.h"

// Turns a ".flavor" preset file into the state a VST3 host hands to a Nimbra instance.
class PresetState
{
public:
    // Throws ToolError (exit code 2) when the file is not a preset.
    static juce::MemoryBlock hostStateFor (const juce::File& presetFile);

    static constexpr juce::int64 maxPresetBytes = 1 << 20;
};
