#pragma once

#include "ToolError.h"

// Reads a host's saved state of a Nimbra instance (what --save-state wrote) for --state.
class SavedState
{
public:
    // The state rewritten by the framework's own writer from a tree our reader accepted, so
    // that the framework's host code, which parses it again, only ever sees text it wrote.
    // Throws ToolError (exit code 2) when the file is not such a state.
    static juce::MemoryBlock read (const juce::File& file);

    // The plug-in's own state is at most a megabyte; the host carries it encoded, with its own.
    static constexpr std::size_t maxStateBytes = 4 << 20;
};
