#pragma once

#include "ToolError.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reading the input, resampling and writing the 32-bit float result.
class AudioFiles
{
public:
    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };

    // Throws ToolError (exit code 2) for anything that is not a readable mono or stereo file.
    static Audio read (const juce::File& file);
    static Audio resample (const Audio& audio, double newSampleRate);
    static void appendSilence (Audio& audio, double seconds);
    static void writeFloatWav (const juce::File& file, const Audio& audio);

    static constexpr juce::int64 maxInputSamples = juce::int64 { 1 } << 30;
};
