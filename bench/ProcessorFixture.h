#pragma once

#include "plugin/NimbraAudioProcessor.h"

#include <memory>

// A whole processor at 48 kHz stereo with typical grain settings, warmed up until every voice
// of the chosen density plays, fed with noise block by block.
class ProcessorFixture
{
public:
    static constexpr double sampleRate = 48000.0;

    // Grain length and delay: short grains that end within a block, the plug-in's defaults,
    // and long grains that last several blocks.
    enum class Grains
    {
        shortGrains,
        defaultGrains,
        longGrains
    };

    struct Settings
    {
        int blockSize = 512;
        float density = 128.0f;
        bool parallel = false;
        Grains grains = Grains::longGrains;
    };

    explicit ProcessorFixture (const Settings& settings);

    ProcessorFixture (const ProcessorFixture&) = delete;
    ProcessorFixture& operator= (const ProcessorFixture&) = delete;

    // Feeds the next block and returns the seconds the block alone took, timed with the clock
    // read around it.
    double timeNextBlock();
    NimbraAudioProcessor& getProcessor() noexcept { return *processor; }
    const float* getOutput() const noexcept { return buffer.getReadPointer (0); }
    int getBlockSize() const noexcept { return buffer.getNumSamples(); }

private:
    void set (const char* parameterId, float value);
    // The next block's input.
    void refill();
    void processBlock();

    std::unique_ptr<NimbraAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::Random random { 11 };
};
