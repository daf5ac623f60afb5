#pragma once

#include <juce_core/juce_core.h>

// Finds the Nimbra bundle to load when the command line names none.
class PluginBundle
{
public:
    // The bundle beside the tool's own executable (as an installation, or the build tree,
    // lays them out), then the first one in the places hosts scan for VST3 plug-ins, the
    // user's own folder (~/.vst3 on Linux) first. Throws ToolError (exit code 2) naming the
    // places it looked when there is none.
    static juce::File find();

    static juce::String bundleName();
};
