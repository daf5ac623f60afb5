#pragma once

#include "RenderJob.h"

#include <iosfwd>

// Renders many inputs with the same settings into one folder, one line per file. A file that
// cannot be rendered is reported and skipped; everything rendered before or after it stays.
class BatchRender
{
public:
    // The files the inputs name: files as given, and for a folder every audio file directly
    // inside it, sorted by name. Throws ToolError (exit code 2) for a folder with none.
    static juce::Array<juce::File> collectInputs (const juce::Array<juce::File>& inputs);

    // The input's name in the folder, keeping its extension when the tool writes that format
    // and ".wav" otherwise.
    static juce::File outputFor (const juce::File& input, const juce::File& folder);

    // Returns 0 when every file was rendered, otherwise the exit code of the first failure.
    // Throws ToolError (exit code 2), before rendering anything, when the folder cannot be
    // made or two inputs would be written to the same file.
    static int run (const RenderJob& job, const juce::Array<juce::File>& inputs, const juce::File& folder,
                    std::ostream& out);
};
