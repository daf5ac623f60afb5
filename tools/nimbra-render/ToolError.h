#pragma once

#include <juce_core/juce_core.h>

// A failure that ends the tool with a message and an exit code.
struct ToolError
{
    static constexpr int badInput = 2;
    static constexpr int failure = 1;
    static constexpr int interrupted = 130;

    int exitCode;
    juce::String message;
};
