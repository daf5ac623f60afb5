#pragma once

#include "engine/FeedbackDelay.h"
#include "engine/GrainEngine.h"
#include "engine/LiveParameter.h"
#include "plugin/GrainSeed.h"
#include "plugin/TailLength.h"
#include "ql/audio/AudioProcessor.h"
#include "ql/presets/PresetLibrary.h"

#include <array>
#include <atomic>

// The Nimbra plug-in: the processor the factory creates for every instance. Each block runs
// input gain, the input meter, the mid/side pre-width and the "Feedback 1" echo stage on a
// private copy of the input, lets the grain engine record it and play its grains, and mixes
// the grains (after the output gain) with the untouched input by an equal-power law.
//
// Threads: prepare and process run on the audio thread under the frame's locks; process
// allocates nothing. The editor reads the two levels and writes the multi-threading switch
// (atomics) and runs the clear action on the message thread.
class NimbraAudioProcessor : public ql::AudioProcessor
{
public:
    NimbraAudioProcessor();
    ~NimbraAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const ql::ProcessContext& context) override;

    // What can still sound after the input stops; see TailLength.
    double getTailLengthSeconds() const override;

    // Silences the delay memory and the echo line; playing grains fade out.
    void clearDelays();

    GrainEngine& getEngine() noexcept { return engine; }
    const FeedbackDelay& getFeedbackDelay() const noexcept { return feedbackDelay; }

    // Linear levels of the engine's input and output, published every block.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    // Renders the grains on the worker pool; read once per block.
    std::atomic<bool> multiThreading { true };

    // The presets, with the current one and its modified mark, kept here so they outlive the
    // editor. They are not part of the saved state.
    ql::PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }

private:
    struct ChainParameters
    {
        explicit ChainParameters (juce::AudioProcessorValueTreeState& tree);

        LiveParameter dryWet, delay, delayBpm, preWidth, inputGain, outputGain, feedback1, bpmSnap;
    };

    struct BlockSettings
    {
        float mix;
        float width;
        float delaySamples;
        int syncPhase;
    };

    BlockSettings readBlockSettings (const ql::ProcessContext& context) noexcept;
    void processChunk (const juce::dsp::AudioBlock<float>& host, const BlockSettings& settings) noexcept;
    void applyPreWidth (const juce::dsp::AudioBlock<float>& main, float width) noexcept;
    float levelOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    static void replaceNonFiniteSamples (const juce::dsp::AudioBlock<float>& block) noexcept;

    GrainEngine engine;
    FeedbackDelay feedbackDelay;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> mainBuffer;
    juce::AudioBuffer<float> scratchBuffer;
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    const ChainParameters chainParameters;
    const TailLength tailLength;
    double sampleRate = 0.0;
    ql::PresetLibrary presetLibrary;
    // Set only when an offline renderer asks for reproducible grains; every prepare rebuilds
    // the voices, so the seed is applied after each one.
    const std::optional<std::uint32_t> grainSeed = nimbra::grainSeedFromEnvironment();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraAudioProcessor)
};
