#pragma once

#include "engine/BlockChain.h"
#include "plugin/EngineSettingsReader.h"
#include "plugin/TailLength.h"
#include "ql/audio/AudioProcessor.h"
#include "ql/presets/ABCompare.h"
#include "ql/presets/ParameterHistory.h"
#include "ql/presets/PresetLibrary.h"

#include <atomic>
#include <optional>

// The Nimbra plug-in: the processor the factory creates for every instance. It reads its
// parameters and the host's transport into the engine's settings once per block and runs the
// block chain (engine/BlockChain) on the host's block.
//
// Threads: prepare and process run on the audio thread under the frame's locks; process
// allocates nothing. The editor reads the two levels, writes the multi-threading switch and
// asks for the clear action on the message thread; all of them are atomics or requests.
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

    // Silences the delay memory and the echo at the next block; playing grains fade out. A frozen
    // memory keeps what it holds.
    void clearDelays() noexcept;

    // Makes every grain voice's random sequence reproducible from this seed, from now on and
    // after every later preparation (renders that must come out the same every time).
    void seedGenerators (std::uint32_t seed);

    BlockChain& getChain() noexcept { return chain; }

    // Linear levels of the engine's input and output, written by the audio thread every block
    // and read by the editor's timer. Relaxed: each is a value of its own.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    // Renders the grains on the render pool. Written by the editor and by prepare, read once per
    // block. Relaxed: a switch that carries no data.
    std::atomic<bool> multiThreading { true };

    // The presets, with the current one and its modified mark, kept here so they outlive the
    // editor. They are not part of the saved state.
    ql::PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }
    // The two parameter sets the editor compares, saved with the state.
    ql::ABCompare& getABCompare() noexcept { return abCompare; }
    // The editor's undo and redo, kept while the instance lives; a restored state forgets it.
    ql::ParameterHistory& getHistory() noexcept { return history; }

    // The per-user mix lock: while it is on, a preset load leaves "Dry-Wet" where it was.
    bool isMixLocked();
    void setMixLocked (bool shouldLock);

    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    BlockChain chain;
    std::optional<EngineSettingsReader> settingsReader;
    const TailLength tailLength;
    // The prepared rate. Written by prepare, read by process and by the host's tail question on
    // any thread. Relaxed: a value of its own that publishes nothing else.
    std::atomic<double> sampleRate { 0.0 };
    ql::PresetLibrary presetLibrary;
    ql::ABCompare abCompare;
    ql::ParameterHistory history { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraAudioProcessor)
};
