#pragma once

#include "ToolError.h"

// Reads what the command line hands the plug-in as its state, presets and saved states alike,
// checks it, and turns it into the state a VST3 host passes to a Nimbra instance.
class PresetState
{
public:
    // A ".flavor" preset. Throws ToolError (exit code 2) when the file is not a preset or a
    // value in it is not a finite number.
    static juce::MemoryBlock hostStateFor (const juce::File& presetFile);

    // A saved state: what --save-state writes, or the plug-in's own state blob. Throws
    // ToolError (exit code 2) for anything a Nimbra instance could not restore.
    static juce::MemoryBlock hostStateFromSaved (const juce::File& stateFile);

    // A saved state holds a few dozen parameters; anything this large is not one.
    static constexpr juce::int64 maxFileBytes = 1 << 20;

private:
    static juce::MemoryBlock loadStateFile (const juce::File& file);
    static juce::MemoryBlock hostStateAround (const juce::XmlElement& state);
};
