#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ql::test
{
// A processor that only owns a parameter tree, for widgets and presets to work on.
class TestProcessor : public juce::AudioProcessor
{
public:
    static constexpr const char* mix = "Mix";           // 0 to 1, linear, default 0.5
    static constexpr const char* cutoff = "Cutoff";     // 20 to 20000 Hz, skew 0.2
    static constexpr const char* pitch = "Pitch";       // -12 to 12, default 0
    static constexpr const char* division = "Division"; // whole steps 0 to 7, default 3
    static constexpr const char* snap = "Snap";         // switch, default on
    static constexpr const char* loop = "Loop";         // switch, default off

    TestProcessor();

    float valueOf (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "Widget test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
};
} // namespace ql::test
