#pragma once

#include <juce_core/juce_core.h>

// The file formats the renderer writes, chosen by the output file's extension.
struct OutputFormat
{
    const char* extension; // lower case, with the dot
    int libsndfileFormat;
    const char* description;

    // The format for a file's extension, or nullptr when the tool cannot write it.
    static const OutputFormat* forFile (const juce::File& file);
    // The same, throwing ToolError (exit code 2) with the list of what it can write.
    static const OutputFormat& requireFor (const juce::File& file);
    // One line per format, for the usage text.
    static juce::String describeAll();
};
