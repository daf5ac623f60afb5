#pragma once

#include <juce_core/juce_core.h>

// A failure that ends the tool with a message and an exit code.
struct ToolError
{
    static constexpr int badInput = 2;
    static constexpr int failure = 1;
    // As a shell reports a process ended by a signal: 128 and the signal's number, so SIGINT
    // (Ctrl-C) gives 130 and SIGTERM 143.
    static constexpr int signalled = 128;

    static constexpr bool isInterruption (int code) { return code > signalled; }

    int exitCode;
    juce::String message;
};
