#pragma once

#include "RenderLimits.h"
#include "ToolError.h"

#include <cstdint>
#include <optional>
#include <vector>

// The command line of nimbra-render, checked before anything is loaded or written.
struct RenderOptions
{
    struct Setting
    {
        juce::String parameterId;
        juce::String valueText;
    };

    std::optional<juce::File> plugin; // none: PluginBundle finds one
    bool listParams = false;
    bool demo = false;
    juce::Array<juce::File> inputs; // files or folders
    std::optional<juce::File> output;
    std::optional<juce::File> outputFolder;
    std::vector<Setting> settings;
    // --automate ID=T:V[,T:V...]: the ID and its points as given.
    std::vector<Setting> automations;
    std::optional<double> sampleRate;
    int blockSize = RenderLimits::defaultBlockSize;
    double bpm = RenderLimits::defaultBpm;
    double tailSeconds = RenderLimits::defaultTailSeconds;
    std::optional<juce::File> stateIn;
    std::optional<juce::File> preset;
    // The preset leaves "Dry-Wet" as --state (or the default) has it.
    bool keepMix = false;
    std::optional<juce::File> stateOut;
    std::optional<std::uint32_t> seed;

    // Throws ToolError with exit code 2 on any malformed, missing or conflicting argument.
    static RenderOptions parse (const juce::StringArray& arguments);

    static juce::String usage();
};
