#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// K plug-in instances in one process, each with its own stereo host buffer, fed the same way
// every period: white noise (each instance from its own place in one noise table), silence, or
// noise for a while and then silence.
//
// Created, prepared and configured on the calling thread; renderBlock then runs on the audio
// thread alone and allocates nothing.
class SessionInstances
{
public:
    enum class Input
    {
        noise,
        silence,
        // Noise for the first noiseBlocks blocks, silence after them.
        afterNoise
    };

    struct Settings
    {
        int count = 1;
        double sampleRate = 48000.0;
        int blockSize = 512;
        Input input = Input::noise;
        int noiseBlocks = 0;
    };

    using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    // Called for every instance (counted from 0) after its preparation, before any block.
    using Configure = std::function<void (juce::AudioProcessor&, int instance)>;

    SessionInstances (const Settings& settings, const Factory& create, const Configure& configure);
    ~SessionInstances();

    SessionInstances (const SessionInstances&) = delete;
    SessionInstances& operator= (const SessionInstances&) = delete;

    // One period: every instance's input written into its buffer, then its block processed.
    void renderBlock() noexcept;

    // Uniform white noise at this RMS level.
    static constexpr float noiseRmsDb = -12.0f;

private:
    void fillNoise();

    const Settings settings;
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;
    std::vector<juce::AudioBuffer<float>> buffers;
    juce::MidiBuffer midi;
    // Noise to read from, one block longer than its period so no read wraps inside a block.
    juce::AudioBuffer<float> noise;
    int noisePeriod = 0;
    int noisePosition = 0;
    int blocksRendered = 0;
};
