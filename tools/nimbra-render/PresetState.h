#pragma once

#include "ToolError.h"

// Reads what the command line hands the plug-in as its state, presets and saved states alike,
// checks it, and turns it into the state a VST3 host passes to a Nimbra instance.
class PresetState
{
public:
    // A ".flavor" preset's parameters. Throws ToolError (exit code 2) when the file is not a
    // preset or a value in it is not a finite number.
    static std::unique_ptr<juce::XmlElement> presetParameters (const juce::File& presetFile);

    // The state a plug-in saved (currentHostState), with the preset's values given to the
    // parameters as the plug-in loads a preset: a parameter the preset does not name keeps its
    // value, and so do those the preset leaves alone (Freeze, and Dry-Wet when kept).
    static juce::MemoryBlock withPreset (const juce::MemoryBlock& currentHostState,
                                         const juce::XmlElement& presetParameters,
                                         const juce::StringArray& kept);

    // A saved state: what --save-state writes, or the plug-in's own state blob. Throws
    // ToolError (exit code 2) for anything a Nimbra instance could not restore.
    static juce::MemoryBlock hostStateFromSaved (const juce::File& stateFile);

    // A saved state holds a few dozen parameters; anything this large is not one.
    static constexpr juce::int64 maxFileBytes = 1 << 20;

private:
    static juce::MemoryBlock loadStateFile (const juce::File& file);
    static juce::MemoryBlock hostStateAround (const juce::XmlElement& state);
};
