#pragma once

#include <juce_core/juce_core.h>

// Keeps a render from harming files it was not asked to replace; every check runs before the
// render starts.
class OutputChecks
{
public:
    // Throws ToolError (exit code 2) when the output is a folder, has an extension the tool
    // cannot write, or is the same file as one of the inputs, through links too.
    static void checkOutput (const juce::File& output, const juce::Array<juce::File>& inputs);

    // Throws ToolError (exit code 2) when the state could not be saved after the render: its
    // folder is missing or read-only, or the path is a folder, an input or the output.
    static void checkStateFile (const juce::File& stateFile, const juce::File& output,
                                const juce::Array<juce::File>& inputs);

    // Whether two paths name one file: the same path, or links (symbolic or hard) to it.
    static bool sameFile (const juce::File& a, const juce::File& b);
};
