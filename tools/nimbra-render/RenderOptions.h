#pragma once

#include "ToolError.h"

#include <optional>
#include <vector>

// The command line of nimbra-render, checked before anything is loaded or written.
struct RenderOptions
{
    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 1 << 16;
    static constexpr double defaultBpm = 120.0;
    static constexpr double defaultTailSeconds = 2.0;

    struct Setting
    {
        juce::String parameterId;
        juce::String valueText;
    };

    juce::File plugin;
    bool listParams = false;
    bool demo = false;
    std::optional<juce::File> input;
    std::optional<juce::File> output;
    std::vector<Setting> settings;
    std::optional<double> sampleRate;
    int blockSize = defaultBlockSize;
    double bpm = defaultBpm;
    double tailSeconds = defaultTailSeconds;
    std::optional<juce::File> stateIn;
    std::optional<juce::File> preset;
    std::optional<juce::File> stateOut;

    // Throws ToolError with exit code 2 on any malformed or missing argument.
    static RenderOptions parse (const juce::StringArray& arguments, const juce::File& defaultPlugin);

    static juce::String usage();
};
